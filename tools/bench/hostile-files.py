#!/usr/bin/env python3
"""Makes the hostile files that scripts/bench-hostile-files drops beside the player, one shape at a time.

    hostile-files.py --list          the shapes, one a line: NAME<TAB>what it is
    hostile-files.py SHAPE FOLDER    writes the shape's files into FOLDER (a copy of the player's folder)

A shape that needs the saved playlist writes its text to FOLDER/.playlist; the script stores it as the "PlayList"
setting with the playlist switched on. A shape whose files sit on slow storage writes them into FOLDER/.slow-storage;
the script serves that folder as FOLDER/Slow with every read 60 s late (tools/bench/slow-storage.py); one that leaves
FOLDER/.held-log gets FOLDER/HeldLog, every write held for good, as the log's folder. A shape that writes
FOLDER/.dialog is a run of the screensaver module's playlist dialog instead of the player (the click that opens it,
timed to its first answer). Everything is made here from nothing: no file of the product is read.
"""
import os
import struct
import sys
import zlib

MILLION = 1000000


# Protocol-buffer wire format, enough for the scene file's messages.
def varint(n):
    out = bytearray()
    n &= (1 << 64) - 1
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def field(number, data):
    """A length-delimited field."""
    return varint(number << 3 | 2) + varint(len(data)) + data


def integer(number, value):
    return varint(number << 3) + varint(value)


def fixed32(number, value):
    return varint(number << 3 | 5) + struct.pack('<f', value)


def color(number):
    return field(number, b''.join(fixed32(i, 1.0) for i in range(1, 5)))


def material(name, maps=b'', metadata=None):
    """A complete material record; maps are its encoded texture-map fields."""
    body = field(1, name) + b''.join(color(i) for i in range(2, 6)) + fixed32(6, 1.0) + integer(7, 0)
    return field(2, body + maps + (field(10, metadata) if metadata is not None else b''))


def texture_map(textures, kind=b'Diffuse'):
    return field(9, field(1, kind) + integer(3, 0) + b''.join(field(6, t) for t in textures))


def write(folder, name, data):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        if isinstance(data, (bytes, bytearray)):
            f.write(data)
        else:
            for chunk in data:
                f.write(chunk)


def numbered(prefix, count, make):
    """Records made from a running number, written in pieces so that no shape needs its whole file in memory."""
    step = 100000
    for start in range(0, count, step):
        yield b''.join(make(prefix + str(i).encode()) for i in range(start, min(count, start + step)))


# Images: each claims a size far past any texture, or decodes to far more than it takes on disk.
def png(width, height, rows=None, colour_type=6):
    """A PNG; rows None: one IDAT of zeros for every row (a decompression bomb when large)."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    channels = {6: 4, 2: 3, 0: 1}[colour_type]
    if rows is None:
        compressor = zlib.compressobj(9)
        row = b'\0' * (1 + width * channels)
        parts = [compressor.compress(row) for _ in range(height)]
        rows = b''.join(parts) + compressor.flush()
    header = struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', rows) + chunk(b'IEND', b'')


def jpeg(width, height):
    """A baseline JPEG header whose frame claims width x height, then a scan of a few bytes."""
    quant = b'\xff\xdb' + struct.pack('>H', 67) + b'\x00' + bytes([1] * 64)
    frame = b'\xff\xc0' + struct.pack('>HBHHB', 11, 8, height, width, 1) + b'\x01\x11\x00'
    dc = b'\xff\xc4' + struct.pack('>H', 20) + b'\x00' + bytes([1] + [0] * 15) + b'\x00'
    ac = b'\xff\xc4' + struct.pack('>H', 20) + b'\x10' + bytes([1] + [0] * 15) + b'\x00'
    scan = b'\xff\xda' + struct.pack('>HB', 8, 1) + b'\x01\x00\x00\x3f\x00' + b'\x00' * 4096
    return b'\xff\xd8' + quant + frame + dc + ac + scan + b'\xff\xd9'


def progressive_jpeg(width, height, scans):
    """A progressive JPEG whose frame claims width x height, then many empty DC scans: each costs a pass over every
    block of the image when it is decoded."""
    quant = b'\xff\xdb' + struct.pack('>H', 67) + b'\x00' + bytes([1] * 64)
    frame = b'\xff\xc2' + struct.pack('>HBHHB', 11, 8, height, width, 1) + b'\x01\x11\x00'
    dc = b'\xff\xc4' + struct.pack('>H', 20) + b'\x00' + bytes([1] + [0] * 15) + b'\x00'
    scan = b'\xff\xda' + struct.pack('>HB', 8, 1) + b'\x01\x00\x00\x00\x00'
    return b'\xff\xd8' + quant + frame + dc + scan * scans + b'\xff\xd9'


def dds(width, height, mips=1, fourcc=b'DXT1'):
    header = bytearray(128)
    header[0:4] = b'DDS '
    struct.pack_into('<IIIIIII', header, 4, 124, 0x1007 | 0x20000, height, width, 0, 0, mips)
    struct.pack_into('<II4s', header, 76, 32, 0x4, fourcc)
    struct.pack_into('<I', header, 108, 0x1000)
    return bytes(header) + b'\0' * 4096


def bmp_run_length(width, height):
    header = struct.pack('<2sIHHI', b'BM', 1078, 0, 0, 54 + 1024)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 1, 1024, 0, 0, 256, 0)
    # The pixels: end of bitmap at once.
    return header + info + b'\0' * 1024 + b'\x00\x01'


def tga_run_length(width, height):
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 10, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    # One run packet of 128 pixels, repeated: a few bytes a packet for an image of gigabytes.
    return header + (b'\xff' + b'\x10\x20\x30\xff') * 1024


def hdr(width, height):
    return (b'#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n' % (height, width)) + b'\x02\x02\x00\x80' * 1024


def images_scene(names):
    """A units.SSS whose materials each map one image of units.textures by name."""
    return b''.join(material(b'Image' + str(i).encode(), texture_map([n.encode()])) for i, n in enumerate(names))


def image_shape(name, data):
    def make(folder):
        write(folder, 'units.textures/' + name, data())
        write(folder, 'units.SSS', images_scene([name]))
    return make


def many_bombs(folder):
    """Sixty-four distinct PNGs of 4096 x 4096, each within every size check, each 64 MB decoded."""
    bomb = png(4096, 4096)
    names = []
    for i in range(64):
        name = 'Bomb%02d.png' % i
        # Distinct files: the same bytes under another name would still be another texture.
        write(folder, 'units.textures/' + name, bomb)
        names.append(name)
    write(folder, 'units.SSS', images_scene(names))


# Fonts: the packed bitmap font "newfont.fnt" read from the current folder.
def font(glyphs, kernings, page_size, body=b''):
    return b'fnt0' + b'0\xcc\xcc\xcc' + struct.pack('<iiiIII', 43, 512, 512, page_size, glyphs, kernings) + body


def font_many_glyphs(folder):
    glyph = struct.pack('<Iiiiiiii', 0x41, 0, 0, 0, 0, 8, 8, 8)
    count = 500000  # 16 MB, within the size a font file may have
    write(folder, 'newfont.fnt', [font(count, 0, 18)] + [glyph * 100000 for _ in range(count // 100000)]
          + [tga_run_length(16, 16)[:18]])


def playlist_lines(count, make):
    return ''.join(make(i) + '\n' for i in range(count))


def set_playlist(folder, text):
    write(folder, '.playlist', text.encode('utf-8'))


def playlist_dialog(text):
    def make(folder):
        set_playlist(folder, text)
        write(folder, '.dialog', b'')
    return make


def m3u_shape(lines):
    def make(folder):
        path = os.path.join(folder, 'Mix.m3u')
        write(folder, 'Mix.m3u', lines())
        set_playlist(folder, 'Z:' + os.path.abspath(path).replace('/', '\\') + '\n')
    return make


def leaves(data):
    def make(folder):
        write(folder, 'Leaves.txt', data())
    return make


def units(data):
    def make(folder):
        write(folder, 'units.SSS', data())
    return make


def nested_groups(depth):
    # An unknown field 15 opened as a group depth times, then closed: the parser's recursion meets it.
    yield b'\x7b' * depth
    yield b'\x7c' * depth


SHAPES = [
    # Nothing beside the player: today's honest start, the yardstick of the start's deadline.
    ('honest-start', 'nothing beside the player: the woodland as installed', lambda f: None),
    ('logo-jpeg-scans', 'logo.jpg: a progressive 4096 x 4096 JPEG of 50,000 empty scans (500 KB)',
     lambda f: write(f, 'logo.jpg', progressive_jpeg(4096, 4096, 50000))),
    ('image-jpeg-scans', 'units.textures: a progressive 4096 x 4096 JPEG of 50,000 empty scans (500 KB)',
     image_shape('scans.jpg', lambda: progressive_jpeg(4096, 4096, 50000))),
    # The player reads a units.SSS of at most 4 MB: each scene shape fills that much with records of one kind.
    ('scene-over-size', 'a units.SSS of 2,000,000 objects (26 MB), past the file size cap',
     lambda f: write(f, 'units.SSS', numbered(b'o', 2 * MILLION, lambda n: field(3, field(1, field(1, n)))))),
    ('scene-objects', '300,000 geometry objects, a name each',
     lambda f: write(f, 'units.SSS', numbered(b'o', 300000, lambda n: field(3, field(1, field(1, n)))))),
    ('scene-meshes', 'one object of 650,000 meshes in one frame, none with a material',
     units(lambda: field(3, field(1, field(1, b'Meshes')) + field(
         3, integer(1, 0) + field(2, integer(3, 0) + field(4, b'')) * 650000)))),
    ('scene-materials', '2,000,000 empty materials of two bytes', units(lambda: b'\x12\x00' * (2 * MILLION))),
    ('scene-maps', 'one material of 300,000 texture maps',
     units(lambda: material(b'Maps', texture_map([]) * 300000))),
    ('scene-textures', '300,000 embedded texture images of no bytes',
     lambda f: write(f, 'units.SSS', numbered(b't', 300000, lambda n: field(1, field(1, n) + field(2, b''))))),
    ('scene-texture-names', 'one map naming 440,000 textures',
     lambda f: write(f, 'units.SSS', [material(b'Names', field(
         9, field(1, b'Diffuse') + integer(3, 0) + b''.join(numbered(b'x', 440000, lambda n: field(6, n)))))])),
    ('scene-matrix-keys', 'one object of 450,000 matrix key frames',
     units(lambda: field(3, field(1, field(1, b'Keys') + b''.join(
         field(5, integer(1, i) + field(2, b'')) for i in range(450000)))))),
    ('scene-mesh-keys', 'one object of 650,000 mesh key frames',
     units(lambda: field(3, field(1, field(1, b'Frames')) + b''.join(field(3, integer(1, i)) for i in range(650000))))),
    ('scene-excluded-names', '400,000 names kept from the ambient colour',
     lambda f: write(f, 'units.SSS', [field(6, b''.join(numbered(b'e', 400000, lambda n: field(2, n))))])),
    ('scene-parent-chain', '190,000 objects, each the child of the one before',
     lambda f: write(f, 'units.SSS', (field(3, field(1, field(1, b'c%d' % i) + (field(2, b'c%d' % (i - 1)) if i else b'')))
                                      for i in range(190000)))),
    ('scene-nested-groups', 'an unknown group nested 2,000,000 deep',
     lambda f: write(f, 'units.SSS', nested_groups(2 * MILLION))),
    ('scene-huge-string', 'one material whose name is 4 MB',
     units(lambda: material(b'n' * (4 * 2**20 - 200)))),
    ('scene-huge-metadata', "one material's metadata: 4 MB of JSON nested arrays",
     units(lambda: material(b'Meta', metadata=b'[' * (2 * 2**20 - 200) + b']' * (2 * 2**20 - 200)))),
    ('image-png-claimed', 'units.textures: a PNG that claims 2,000,000,000 x 2,000,000,000',
     image_shape('Claimed.png', lambda: png(2000000000, 2000000000, rows=zlib.compress(b'\0' * 65536)))),
    ('image-png-bomb', 'units.textures: a 4096 x 4096 PNG of zeros (64 MB decoded from 70 KB)',
     image_shape('Bomb.png', lambda: png(4096, 4096))),
    ('image-png-bombs', 'units.textures: 64 distinct 4096 x 4096 PNG bombs, each used by a material', many_bombs),
    ('image-png-bomb-past-edge', 'units.textures: a 16384 x 16384 PNG of zeros (1 GB decoded from 1 MB)',
     image_shape('BigBomb.png', lambda: png(16384, 16384))),
    ('image-jpeg-claimed', 'units.textures: a JPEG frame of 65500 x 65500', image_shape('Claimed.jpg', lambda: jpeg(65500, 65500))),
    ('image-dds-claimed', 'units.textures: a DXT1 DDS of 65536 x 65536, 17 levels, 4 KB of data',
     image_shape('Claimed.dds', lambda: dds(65536, 65536, 17))),
    ('image-bmp-rle', 'units.textures: a run-length BMP of 30000 x 30000', image_shape('Claimed.bmp', lambda: bmp_run_length(30000, 30000))),
    ('image-tga-rle', 'units.textures: a run-length TGA of 65535 x 65535', image_shape('Claimed.tga', lambda: tga_run_length(65535, 65535))),
    ('image-hdr-rle', 'units.textures: a run-length Radiance image of 30000 x 30000', image_shape('Claimed.hdr', lambda: hdr(30000, 30000))),
    ('image-huge-file', 'units.textures: 1 GB of zeros named .png',
     lambda f: (write(f, 'units.textures/Huge.png', [b'\0' * 2**20 for _ in range(1024)]),
                write(f, 'units.SSS', images_scene(['Huge.png'])))),
    ('environment-claimed', 'Environment.dds: a cube of 65536 x 65536 in 4 KB',
     lambda f: write(f, 'Environment.dds', dds(65536, 65536, 1)[:112] + struct.pack('<I', 0xFE00) + dds(1, 1)[116:])),
    ('logo-png-bomb', 'logo.jpg: a 4096 x 4096 PNG of zeros', lambda f: write(f, 'logo.jpg', png(4096, 4096))),
    ('logo-jpeg-claimed', 'logo.jpg: a JPEG frame of 65500 x 65500', lambda f: write(f, 'logo.jpg', jpeg(65500, 65500))),
    ('logo-huge-file', 'logo.jpg: 1 GB of zeros', lambda f: write(f, 'logo.jpg', [b'\0' * 2**20 for _ in range(1024)])),
    ('font-huge', 'newfont.fnt: 1 GB, a header claiming a page of 4 GB',
     lambda f: write(f, 'newfont.fnt', [font(1, 0, 0xFFFFFFFF)] + [b'\0' * 2**20 for _ in range(1024)])),
    ('font-damaged', 'newfont.fnt: a header, then 1 MB of noise',
     lambda f: write(f, 'newfont.fnt', font(159, 670, 1048594) + os.urandom(2**20))),
    ('font-glyph-counts', 'newfont.fnt: 500,000 glyph records (16 MB)', font_many_glyphs),
    ('font-claimed-counts', 'newfont.fnt: a header claiming 0xFFFFFFFF glyphs and kerning pairs',
     lambda f: write(f, 'newfont.fnt', font(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF))),
    ('playlist-lines', 'the saved playlist: 2,000,000 lines of missing songs',
     lambda f: set_playlist(f, playlist_lines(2 * MILLION, lambda i: 'C:\\Music\\Missing%d.ogg' % i))),
    ('playlist-huge-line', 'the saved playlist: one line of 64 MB',
     lambda f: set_playlist(f, 'C:\\' + 'x' * (64 * 2**20) + '.ogg\n')),
    ('playlist-network', 'the saved playlist: 100,000 network paths',
     lambda f: set_playlist(f, playlist_lines(100000, lambda i: '\\\\host%d\\share\\song%d.ogg' % (i % 97, i)))),
    ('m3u-lines', 'a Mix.m3u beside the player of 2,000,000 lines, named by the playlist',
     m3u_shape(lambda: [playlist_lines(100000, lambda i: 'song%d.ogg' % i).encode() for _ in range(20)])),
    ('m3u-huge-line', 'a Mix.m3u of one 256 MB line, named by the playlist',
     m3u_shape(lambda: [b'x' * 2**20 for _ in range(256)] + [b'\n'])),
    # The player reads a Leaves.txt of at most 4 MB: each shape fills that much.
    ('leaves-over-size', 'Leaves.txt: 2,000,000 groups of one pattern (53 MB), past the file size cap',
     lambda f: write(f, 'Leaves.txt', [(''.join('[G%d]\r\nPine\\d+_Leaves\r\n' % i
                                                for i in range(s, s + 100000))).encode() for s in range(0, 2 * MILLION, 100000)])),
    ('leaves-groups', 'Leaves.txt: 150,000 groups of one pattern',
     leaves(lambda: ''.join('[G%d]\r\nPine\\d+_Leaves\r\n' % i for i in range(150000)).encode())),
    ('leaves-numbers', 'Leaves.txt: 40,000 groups of huge numbers and counted repetitions',
     leaves(lambda: b''.join(b'[%d]\r\nPine{%d}\\d{99999999999999999999}x{4294967296,}\r\n' % (10**18 + i, 10**30 + i)
                             for i in range(40000)))),
    ('leaves-huge-line', 'Leaves.txt: one line of 4 MB',
     leaves(lambda: b'[G]\r\n' + b'a' * (4 * 2**20 - 16))),
]


# Issue 68's shapes, one for each check that round added.
def progressive_jpeg(width, height, scans):
    """A progressive JPEG frame of width x height followed by that many empty scans (10 bytes each)."""
    quant = b'\xff\xdb' + struct.pack('>H', 67) + b'\x00' + bytes([1] * 64)
    frame = b'\xff\xc2' + struct.pack('>HBHHB', 11, 8, height, width, 1) + b'\x01\x11\x00'
    dc = b'\xff\xc4' + struct.pack('>H', 20) + b'\x00' + bytes([1] + [0] * 15) + b'\x00'
    scan = b'\xff\xda' + struct.pack('>HB', 8, 1) + b'\x01\x00\x00\x00\x00'
    return b'\xff\xd8' + quant + frame + dc + scan * scans + b'\xff\xd9'


def spellings(name, count):
    """The first count spellings of name that differ in the case of its letters only."""
    letters = [i for i, c in enumerate(name) if c.isalpha()]
    for mask in range(count):
        yield ''.join(c.upper() if i in letters and mask >> letters.index(i) & 1 else c for i, c in enumerate(name))


def many_spellings(folder):
    write(folder, 'units.textures/spelledimage.png', [b'\0' * 2**20 for _ in range(384)])
    write(folder, 'units.SSS', images_scene(list(spellings('spelledimage.png', 4096))))


def font_refused_page(folder):
    glyph = struct.pack('<Iiiiiiii', 0x41, 0, 0, 0, 0, 8, 8, 8)
    write(folder, 'newfont.fnt', font(1, 0, 4096) + glyph + b'\x5a' * 4096)


SHAPES += [
    ('image-spellings', 'units.SSS: 4,096 letter-case spellings of one 384 MB file of zeros', many_spellings),
    ('font-refused-page', 'newfont.fnt: a glyph and a page of 4 KB of noise', font_refused_page),
    ('playlist-deep-entry', 'the saved playlist: one entry 40,000 folders deep',
     lambda f: set_playlist(f, 'C:\\' + 'a\\' * 40000 + 'song.ogg\n')),
    ('playlist-deep-entries', 'the saved playlist: 10,000 entries 100 folders deep',
     lambda f: set_playlist(f, playlist_lines(10000, lambda i: 'C:\\' + ''.join('d%d\\' % ((i + j) % 7919) for j in range(100))
                                              + 'song%d.ogg' % i))),
    ('dialog-10000-entries', 'the playlist dialog opened on a saved list of 10,000 missing songs (the cap)',
     playlist_dialog(playlist_lines(10000, lambda i: 'C:\\Music\\Missing%d.ogg' % i))),
]


def wave_song(seconds, hz):
    """A mono 16-bit PCM WAV of a square wave: a song of our own for an honest playlist."""
    rate = 22050
    samples = b''.join(struct.pack('<h', int(8000 * ((i * hz * 2 // rate) % 2 * 2 - 1))) for i in range(rate * seconds))
    fmt = struct.pack('<HHIIHH', 1, 1, rate, rate * 2, 2, 16)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(samples)) + samples
    return b'RIFF' + struct.pack('<I', len(body)) + body


def honest_playlist(folder):
    songs = []
    for i, hz in enumerate((220, 330, 440)):
        name = 'Song%d.wav' % (i + 1)
        write(folder, name, wave_song(5, hz))
        songs.append('Z:' + os.path.abspath(os.path.join(folder, name)).replace('/', '\\'))
    set_playlist(folder, ''.join(song + '\n' for song in songs))


# What an honest playlist costs the start, now that its walk runs as a job under the start's deadline.
SHAPES += [
    ('playlist-honest', 'the saved playlist: three songs of 5 s beside the player (WAV)', honest_playlist),
]

def slow_song(folder):
    slow = os.path.join(folder, '.slow-storage')
    os.makedirs(slow, exist_ok=True)
    write(slow, 'SlowSong.wav', wave_song(5, 220))
    write(folder, 'NextSong.wav', wave_song(5, 440))
    songs = [os.path.join(folder, 'Slow', 'SlowSong.wav'), os.path.join(folder, 'NextSong.wav')]
    set_playlist(folder, ''.join('Z:' + os.path.abspath(song).replace('/', '\\') + '\n' for song in songs))


# A song whose storage answers each read a minute late: the frames go on, and the next song plays.
SHAPES += [
    ('playlist-slow-song', 'the saved playlist: a song whose storage answers each read 60 s late, then one beside the player',
     slow_song),
]


def held_log(folder):
    # Nothing beside the player: the script serves FOLDER/HeldLog with every write held and makes it the log's folder.
    open(os.path.join(folder, '.held-log'), 'w').close()


# The log's folder on storage that holds every write (a share that stopped answering): the run ends on its own.
SHAPES += [
    ('log-on-held-storage', "the log's folder on storage whose every write waits for good", held_log),
]


def main():
    names = [name for name, _, _ in SHAPES]
    duplicates = sorted({name for name in names if names.count(name) > 1})
    if duplicates:
        print('hostile-files.py: shapes listed twice: %s' % ', '.join(duplicates), file=sys.stderr)
        return 2
    if sys.argv[1:] == ['--list']:
        for name, what, _ in SHAPES:
            print('%s\t%s' % (name, what))
        return 0
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for name, _, make in SHAPES:
        if name == sys.argv[1]:
            make(sys.argv[2])
            return 0
    print('hostile-files.py: no shape %s (--list shows them)' % sys.argv[1], file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main())

// The WAV and Ogg readers: sources, formats, sizes, rewinds, and bad input
// that must give a log line and a failure, never a crash.
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "WaveBytes.h"

#include "Sound/OggSoundRead.h"
#include "Sound/SoundResource.h"
#include "Sound/WaveSoundRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace SoundTestData;

namespace {

// Copies the resource into a string, so callers get bytes they own and can damage or write out. A
// resource that is missing or cannot be locked gives an empty string.
std::string ResourceBytes(const char* name)
{
    HRSRC found = nullptr;
    SoundResourceBytes bytes;
    // The order matters: the lock uses the handle that the search fills in, and the short circuit
    // skips it while that handle is still null.
    if (!FindSoundResource(0, name, &found) || !LockSoundResource(found, &bytes)) return std::string();
    return std::string(static_cast<const char*>(bytes.pData), bytes.nSize);
}

// Reads a reader to its end in blocks; the bytes delivered.
std::string ReadAll(CSoundRead& reader, unsigned block = 10000)
{
    std::string all;
    std::vector<BYTE> buffer(block);
    for (;;) {
        unsigned read = 0;
        // A failed read ends the loop just as the end of the data does, so callers notice it only
        // by comparing the size or bytes returned.
        if (FAILED(reader.Read(block, buffer.data(), &read))) break;
        all.append(reinterpret_cast<const char*>(buffer.data()), read);
        // A short block marks the end. 176400 bytes in blocks of 30000 take five full reads and
        // one of 26400; an exact multiple takes one more read that delivers 0.
        if (read < block) break;
    }
    return all;
}

} // namespace

TEST(WaveSoundRead, OpensPcmFromMemoryAndRewinds)
{
    const std::string file = SineWave(2, 22050, 1000, 440.0, 880.0);
    CWaveSoundRead reader;
    ASSERT_EQ(S_OK, reader.OpenMemory(file.data(), file.size()));
    const WAVEFORMATEX format = reader.GetFormat();
    EXPECT_EQ(WAVE_FORMAT_PCM, format.wFormatTag);
    EXPECT_EQ(2, format.nChannels);
    EXPECT_EQ(22050u, format.nSamplesPerSec);
    EXPECT_EQ(4, format.nBlockAlign);
    EXPECT_EQ(0, format.cbSize);
    // 1000 frames of 4 bytes each, two channels of 16 bits.
    EXPECT_EQ(4000u, reader.GetSize());
    // The wave reader reports 0 here with all 4000 bytes unread, so this count cannot tell whether
    // a wave has ended.
    EXPECT_EQ(0u, reader.GetRemainingSamples());

    BYTE buffer[1000];
    unsigned read = 0;
    ASSERT_EQ(S_OK, reader.Read(1000, buffer, &read));
    EXPECT_EQ(1000u, read);
    EXPECT_EQ(3000u, reader.GetSize()) << "the size counts the bytes not yet read";
    // The samples start at byte 44: 12 bytes of RIFF/WAVE header, 8 + 16 for the fmt chunk and 8
    // for the data chunk header.
    EXPECT_EQ(0, std::memcmp(buffer, file.data() + 44, 1000));

    ASSERT_EQ(S_OK, reader.Reset());
    EXPECT_EQ(4000u, reader.GetSize());
    EXPECT_EQ(file.substr(44), ReadAll(reader));
}

TEST(WaveSoundRead, OpensAFileAndKeepsExtraFormatBytesOutOfGetFormat)
{
    // An IMA-ADPCM-like header: tag 0x11 and two extra bytes.
    std::string fmt = PcmFormat(1, 8000, 16);
    // This is the low byte of the little-endian wFormatTag; the high byte is already 0.
    fmt[0] = 0x11;
    // The explicit length keeps the zero byte, which would otherwise end the string. The first two
    // bytes are cbSize = 2, the other two are the extra bytes it counts.
    fmt += std::string("\x02\x00\xF9\x01", 4);
    const std::string file = Riff(Chunk("fmt ", fmt) + Chunk("data", std::string(64, '\x11')));
    TestSupport::ScratchFolder folder("wave");
    ASSERT_TRUE(folder.Write("extra.wav", file));
    CWaveSoundRead reader;
    ASSERT_EQ(S_OK, reader.Open(0, folder.File("extra.wav").c_str()));
    EXPECT_EQ(0x11, reader.GetFormat().wFormatTag);
    // cbSize still says 2 although a WAVEFORMATEX has no room for the extra bytes, so users of
    // this format must not read past the structure.
    EXPECT_EQ(2, reader.GetFormat().cbSize);
    EXPECT_EQ(64u, reader.GetSize());
}

TEST(WaveSoundRead, BadFilesFailWithTheirLogLine)
{
    const std::string fmt = Chunk("fmt ", PcmFormat(1, 8000, 16));
    const std::string data = Chunk("data", std::string(32, '\0'));
    std::string noChannels = PcmFormat(1, 8000, 16);
    // The low byte of nChannels, turning 1 channel into 0.
    noChannels[2] = 0;
    // A chunk whose size wraps the 32-bit offset back to the chunk before it.
    const std::string wrapsBack = Chunk("JUNK", std::string()) + "PAD " + std::string("\xF0\xFF\xFF\xFF", 4);
    // The wrapping size 0xFFFFFFF0 is -16 in 32 bits. Counted from the PAD data, 8 bytes after the
    // PAD header starts, it leads back to the JUNK header, so a search that followed it would
    // circle between the two chunks.
    const struct {
        const char* name;
        std::string bytes;
        const char* line;
    } cases[] = {
            {"not RIFF", "RIFX" + Riff(fmt + data).substr(4), "  ReadMMIO error: not RIFF/WAVE format"},
            {"not WAVE", "RIFF" + Riff(fmt + data).substr(4, 4) + "AVI " + fmt + data,
                    "  ReadMMIO error: not RIFF/WAVE format"},
            {"short fmt", Riff(Chunk("fmt ", std::string(12, '\1')) + data),
                    "  ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT"},
            {"no fmt", Riff(data), "  ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned"},
            {"no data", Riff(fmt), "  WaveStartDataRead error: mmioDescend returned"},
            {"no channels", Riff(Chunk("fmt ", noChannels) + data),
                    "  ReadMMIO error: the format describes no playable sound"},
            {"empty", std::string(), "  WaveOpenFile error: mmioOpen returned NULL"},
            {"fmt behind a wrapping size", Riff(wrapsBack + fmt + data),
                    "  ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned"},
            {"data behind a wrapping size", Riff(fmt + wrapsBack + data),
                    "  WaveStartDataRead error: mmioDescend returned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, since several cases expect the same line and an earlier one
        // must not satisfy a later check.
        TestSupport::LogCapture log;
        CWaveSoundRead reader;
        EXPECT_EQ(E_FAIL, reader.OpenMemory(c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
    }
    TestSupport::LogCapture log;
    CWaveSoundRead reader;
    EXPECT_EQ(E_FAIL, reader.Open(0, "Z:\\no\\such\\file.wav"));
    EXPECT_TRUE(log.Contains("  WaveOpenFile error: mmioOpen returned NULL"));
}

TEST(WaveSoundRead, ADataChunkLongerThanTheFileIsReadToTheFileEnd)
{
    // 100 mono frames of 2 bytes give 200 data bytes. Bytes 40 to 43 of the header hold the data
    // size.
    std::string file = SineWave(1, 8000, 100, 300.0);
    // The data chunk announces 1 MB but holds 200 bytes.
    file.replace(40, 4, std::string("\x00\x00\x10\x00", 4));
    CWaveSoundRead reader;
    ASSERT_EQ(S_OK, reader.OpenMemory(file.data(), file.size()));
    EXPECT_EQ(200u, reader.GetSize());
    EXPECT_EQ(200u, ReadAll(reader).size());
}

TEST(OggSoundRead, DecodesTheWholeStreamAndRewinds)
{
    const std::string ogg = ResourceBytes("TONE.OGG");
    ASSERT_FALSE(ogg.empty());
    COggSoundRead reader;
    ASSERT_EQ(S_OK, reader.OpenMemory(ogg.data(), ogg.size()));
    const WAVEFORMATEX format = reader.GetFormat();
    EXPECT_EQ(WAVE_FORMAT_PCM, format.wFormatTag);
    EXPECT_EQ(2, format.nChannels);
    EXPECT_EQ(44100u, format.nSamplesPerSec);
    EXPECT_EQ(16, format.wBitsPerSample);
    EXPECT_EQ(4, format.nBlockAlign);
    EXPECT_EQ(176400u, format.nAvgBytesPerSec);
    EXPECT_EQ(44100u * 4, reader.GetSize());
    // Samples are counted per channel pair: 44100, not 88200.
    EXPECT_EQ(44100u, reader.GetRemainingSamples());
    EXPECT_NEAR(1.0f, reader.GetDuration(), 0.001f);

    const std::string pcm = ReadAll(reader, 30000);
    // Unlike the wave reader's size, this one stays at the full decoded length after everything is
    // read.
    EXPECT_EQ(reader.GetSize(), pcm.size());
    EXPECT_EQ(0u, reader.GetRemainingSamples());
    double left = 0.0, right = 0.0;
    StereoRms(pcm, &left, &right);
    // The RMS of a half-scale sine is 16383.5 / 1.414, about 11585; the tolerance leaves room for
    // lossy coding.
    EXPECT_NEAR(0.5 * 32767 / std::sqrt(2.0), left, 800.0);
    EXPECT_NEAR(0.5 * 32767 / std::sqrt(2.0), right, 800.0);

    BYTE buffer[16];
    // Starts at 99 so that the check proves Read stores the 0 itself.
    unsigned read = 99;
    EXPECT_EQ(S_OK, reader.Read(16, buffer, &read));
    EXPECT_EQ(0u, read) << "a read at the end succeeds with nothing";

    ASSERT_EQ(S_OK, reader.Reset());
    EXPECT_EQ(44100u, reader.GetRemainingSamples());
    EXPECT_EQ(pcm, ReadAll(reader, 30000)) << "a rewind decodes the same samples again";
}

TEST(OggSoundRead, FindsResourcesByNameAndIdentifierBeforeFiles)
{
    TestSupport::ScratchFolder folder("ogg");
    const std::string ogg = ResourceBytes("TONE.OGG");
    ASSERT_TRUE(folder.Write("tone.ogg", ogg));
    // "ignored" names nothing this test creates, so that case can succeed only through the
    // identifier 7.
    const struct {
        const char* what;
        unsigned id;
        std::string name;
    } cases[] = {
            {"resource by name", 0, "TONE.OGG"},
            {"resource by identifier", 7, "ignored"},
            {"file", 0, folder.File("tone.ogg")},
            {"identifier without resource falls back to the file", 99, folder.File("tone.ogg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COggSoundRead reader;
        ASSERT_EQ(S_OK, reader.Open(c.id, c.name.c_str()));
        EXPECT_EQ(44100u * 4, reader.GetSize());
        EXPECT_EQ(reader.GetSize(), ReadAll(reader).size());
    }
    TestSupport::LogCapture log;
    COggSoundRead reader;
    EXPECT_EQ(E_FAIL, reader.Open(0, folder.File("missing.ogg").c_str()));
    EXPECT_TRUE(log.Contains("  CCOggSoundRead::Open error: fopen call failed"));
    EXPECT_EQ(E_FAIL, reader.Open(0, ""));
}

TEST(OggSoundRead, MemoryCallbacksNeverLeaveTheData)
{
    // Each byte equals its index, so a value read shows the position it came from.
    const unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    COggSoundRead::MemorySource source;
    source.pData = data;
    source.nSize = sizeof(data);
    unsigned char out[32] = {};
    // The calls share the position kept in the source, so their order matters. The result is the
    // position reached, not the 0 that fseek gives for success.
    EXPECT_EQ(10, COggSoundRead::MemorySeek(&source, 1000, SEEK_SET)) << "a seek beyond the end stops at the end";
    EXPECT_EQ(0u, COggSoundRead::MemoryRead(out, 1, 4, &source));
    EXPECT_EQ(0, COggSoundRead::MemorySeek(&source, -5, SEEK_SET));
    EXPECT_EQ(8, COggSoundRead::MemorySeek(&source, -2, SEEK_END));
    // From position 8 only 2 of the 30 bytes asked for remain.
    EXPECT_EQ(2u, COggSoundRead::MemoryRead(out, 1, 30, &source));
    EXPECT_EQ(8, out[0]);
    EXPECT_EQ(10, COggSoundRead::MemoryTell(&source));
    // The source and its data are local variables, so closing must not free them.
    EXPECT_EQ(0, COggSoundRead::MemoryClose(&source));
}

TEST(SoundReaders, DamagedAndTruncatedDataNeverCrash)
{
    const std::string ogg = ResourceBytes("TONE.OGG");
    const std::string wav = SineWave(2, 11025, 2000, 500.0, 700.0);
    // The fixed seed repeats the same number sequence, so a failing round can be reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        for (const std::string* original : {&ogg, &wav}) {
            // Declared before the reader and so destroyed after it, which keeps the memory valid
            // for as long as the reader may use it.
            std::string bytes = *original;
            if (round % 3 == 0) {
                // The new length runs from 0 to one less than the full size, so at least one byte
                // is lost and the input may be empty.
                bytes.resize(random() % bytes.size());
            } else {
                const int flips = 1 + random() % 12;
                for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
            }
            std::unique_ptr<CSoundRead> reader;
            HRESULT hr;
            if (original == &ogg) {
                auto* r = new COggSoundRead;
                reader.reset(r);
                hr = r->OpenMemory(bytes.data(), bytes.size());
            } else {
                auto* r = new CWaveSoundRead;
                reader.reset(r);
                hr = r->OpenMemory(bytes.data(), bytes.size());
            }
            // Either result is accepted, since damage may miss the headers; an opened reader must
            // then deliver a bounded amount.
            if (SUCCEEDED(hr)) {
                const std::string pcm = ReadAll(*reader, 8192);
                // The rate comes from a header that may be damaged, so the fixed million keeps the
                // limit usable when that rate is tiny. Intact Ogg data would be allowed 176400 * 4
                // + 1000000 = 1705600 bytes.
                EXPECT_LE(pcm.size(), size_t(reader->GetFormat().nAvgBytesPerSec) * 4 + 1000000);
                // The result is ignored because rewinding damaged data may fail; it only has to
                // return.
                reader->Reset();
            }
        }
    }
}

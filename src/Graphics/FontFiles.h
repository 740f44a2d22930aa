// The font files beside the program, each read and decoded once and shared by every text drawn with it (the frame
// overlay, the debug overlay, the object labels): each user's own copy cost a read, a decode and a page of its own.
#pragma once

#include <memory>
#include <vector>

class PackedFont;

// The font of that file, read on the first ask and shared while anyone holds it; null when it is missing or refused.
// Names match as Windows file names do ("NewFont.fnt" is "newfont.fnt"). A font without its page (its device ended,
// or there was none when it was read) is read again for the next asker, and so is a missing file (it may be put
// there later); a refused one is not read again in this process: it said why once, and a file whose page alone the
// device refused gives every asker its glyphs. The file is read and decoded on a worker under the start's deadline,
// the drawing thread makes its page; one given up at the deadline is refused too (the caller's built-in font serves),
// so that no later read outside a start waits for it. Main thread only.
std::shared_ptr<PackedFont> SharedFontFile(const char* name);

// What one read of a font file came to.
enum class FontFileRead { Read, Missing, Refused };

// How a font file is read and decoded on the worker (PackedFont::ReadFile): the glyphs into font, the bytes to make
// its page of into page; it never touches the device. Tests count the reads. Null restores it. Either forgets the
// refused files, which the new reader answers for anew.
using FontFileReader = FontFileRead (*)(PackedFont& font, const char* name, std::vector<unsigned char>& page);
void SetFontFileReader(FontFileReader reader);

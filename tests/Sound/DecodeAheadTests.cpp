// Sounds decoded ahead on a worker thread: the same bytes as decoding them in
// place, taken once by name and kind, and the same loading steps when a sound
// object is filled from them.
#include "DeviceFixture.h"
#include "LogCapture.h"

#include "Sound/OggSoundRead.h"
#include "Sound/SoundDecodeAhead.h"
#include "Sound/SoundObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Reads on from the reader's current position, so a second pass needs a Reset first. A failed read
// ends the loop just as the end of the sound does: the caller sees it only as a shorter text.
std::string ReadWhole(CSoundRead& reader)
{
    std::string all;
    std::vector<BYTE> buffer(30000);
    for (;;) {
        unsigned read = 0;
        if (FAILED(reader.Read(static_cast<unsigned>(buffer.size()), buffer.data(), &read)) || read == 0) break;
        all.append(reinterpret_cast<const char*>(buffer.data()), read);
    }
    return all;
}

// The reference for the worker's result, decoded on the calling thread. A sound that cannot be
// opened gives an empty text, so callers check the size before comparing.
std::string DecodedInPlace(const char* name)
{
    COggSoundRead reader;
    if (FAILED(reader.Open(0, name))) return std::string();
    return ReadWhole(reader);
}

// Counts the calls and ignores their arguments, so two loads compare by the number of steps alone.
class StepCounter : public SoundObject::CLoadingProgressHandler {
public:
    int OnLoadingProgress(int, int) override
    {
        ++steps;
        return 0;
    }
    int steps = 0;
};

// The steps and buffer bytes of a sound created while a counter is the loading handler.
struct Filled {
    HRESULT created;
    int steps;
    std::string bytes;
};

// Create reports its steps while it runs, so the counter has to be installed before it. The
// handler is shared by all sounds and the counter lives on this stack frame, which is why it is
// taken out again before returning. If no buffer was made or it cannot be locked, the bytes stay
// empty.
Filled CreateCounted(const char* name)
{
    StepCounter counter;
    SoundObject::SetLoadingProgressHandler(&counter);
    SoundObject sound;
    Filled filled {sound.Create(0, name, SoundObject::kOgg, false, false), 0, std::string()};
    SoundObject::SetLoadingProgressHandler(nullptr);
    filled.steps = counter.steps;
    if (IDirectSoundBuffer* buffer = sound.GetBuffer()) {
        void* region = nullptr;
        DWORD bytes = 0;
        // Locking the whole buffer from offset 0 cannot wrap round its end, so the second region
        // is not asked for.
        if (SUCCEEDED(buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
            filled.bytes.assign(static_cast<const char*>(region), bytes);
            buffer->Unlock(region, bytes, nullptr, 0);
        }
    }
    return filled;
}

} // namespace

TEST(SoundDecodeAhead, GivesTheBytesOfAnInPlaceDecodingOncePerNameAndKind)
{
    const std::string expected = DecodedInPlace("TONE.OGG");
    // One second of 16-bit stereo: 44100 samples of 4 bytes, 176400 in all. This also rules out a
    // match between two empty texts below.
    ASSERT_EQ(44100u * 4, expected.size());

    CSoundDecodeAhead::Start({{"TONE.OGG", SoundObject::kOgg}, {"LOW.OGG", SoundObject::kOgg}});
    // Neither of these mismatched requests may use up the entry, since the matching one after them
    // still has to succeed. Nothing waits after Start, so Take has to cope with a decode that is
    // still under way.
    EXPECT_EQ(nullptr, CSoundDecodeAhead::Take("TONE.OGG", SoundObject::kWave)) << "another kind is not taken";
    EXPECT_EQ(nullptr, CSoundDecodeAhead::Take("cuckoo01.ogg", SoundObject::kOgg)) << "nor a name not asked for";
    std::unique_ptr<CSoundRead> tone = CSoundDecodeAhead::Take("TONE.OGG", SoundObject::kOgg);
    ASSERT_NE(nullptr, tone);
    EXPECT_EQ(expected.size(), tone->GetSize());
    EXPECT_EQ(44100u, tone->GetRemainingSamples());
    EXPECT_EQ(2, tone->GetFormat().nChannels);
    EXPECT_EQ(expected, ReadWhole(*tone));
    EXPECT_EQ(S_OK, tone->Reset());
    EXPECT_EQ(expected, ReadWhole(*tone)) << "a rewind serves the same bytes";
    EXPECT_EQ(nullptr, CSoundDecodeAhead::Take("TONE.OGG", SoundObject::kOgg)) << "taken once";

    CSoundDecodeAhead::DiscardAll();
    EXPECT_EQ(nullptr, CSoundDecodeAhead::Take("LOW.OGG", SoundObject::kOgg)) << "dropped with the worker";
}

TEST(SoundDecodeAhead, ASoundThatCannotBeDecodedIsLeftToItsOwnReader)
{
    // The capture comes before Start because the worker may log its failure at once.
    TestSupport::LogCapture log;
    CSoundDecodeAhead::Start({{"no such sound.ogg", SoundObject::kOgg}});
    EXPECT_EQ(nullptr, CSoundDecodeAhead::Take("no such sound.ogg", SoundObject::kOgg));
    EXPECT_NE(std::string::npos, log.Text().find("CCOggSoundRead::Open error")) << log.Text();
    CSoundDecodeAhead::DiscardAll();
}

// The same helper runs twice, and only the Start in between differs, so SoundObject::Create has to
// find the decoded sound by itself. The step count is first checked to be above zero, as two loads
// that report nothing would also agree.
TEST_F(SoundDeviceTest, ASoundDecodedAheadFillsItsBufferInTheSameSteps)
{
    const Filled inPlace = CreateCounted("TONE.OGG");
    ASSERT_EQ(S_OK, inPlace.created);
    ASSERT_GT(inPlace.steps, 0);

    CSoundDecodeAhead::Start({{"TONE.OGG", SoundObject::kOgg}});
    const Filled ahead = CreateCounted("TONE.OGG");
    // Dropped before the assertions, so that a failing one, which leaves the test at once, keeps
    // no decoded sound for the next test.
    CSoundDecodeAhead::DiscardAll();
    ASSERT_EQ(S_OK, ahead.created);
    EXPECT_EQ(inPlace.steps, ahead.steps) << "the loading bar counts every block as before";
    EXPECT_EQ(inPlace.bytes.size(), ahead.bytes.size());
    EXPECT_TRUE(inPlace.bytes == ahead.bytes) << "the buffer holds the same samples";
}

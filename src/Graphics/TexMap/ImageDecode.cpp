#include "Graphics/TexMap/ImageDecode.h"

#include "Graphics/TexMap/ImageCheck.h"
#include "Utils/CappedFileRead.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/SafeRelease.h"
#include "Utils/StartDeadline.h"

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

ImageDecoder CurrentDecoder = DecodeImageToDds;

// The header of an uncompressed one-level DDS of 32-bit pixels.
struct DdsHeader {
    uint32_t magic, size, flags, height, width, pitch, depth, mipLevels, reserved[11];
    uint32_t formatSize, formatFlags, fourCC, bits, red, green, blue, alpha;
    uint32_t caps, caps2, caps3, caps4, reserved2;
};
static_assert(sizeof(DdsHeader) == 128, "a DDS header is 128 bytes with its magic");

bool IsDds(const unsigned char* data, size_t size)
{
    return size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

// Pictures the system's codecs decode: what costs more to decode than its header says.
bool IsCompressedPicture(const unsigned char* data, size_t size)
{
    static const struct {
        const char* magic;
        size_t length;
    } kinds[] = {{"\xFF\xD8", 2}, {"\x89PNG", 4}, {"GIF8", 4}, {"II*", 3}, {"MM\0*", 4}, {"BM", 2}};
    for (const auto& kind : kinds)
        if (size >= kind.length && std::memcmp(data, kind.magic, kind.length) == 0) return true;
    return false;
}

class ComScope {
public:
    ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) { }
    ~ComScope()
    {
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }

private:
    HRESULT m_hr;
};

std::string WicFault(const char* step, HRESULT hr)
{
    return FormatString("the system could not %s it (0x%08lX)", step, static_cast<unsigned long>(hr));
}

} // namespace

bool DecodeImageToDds(const unsigned char* data, size_t size, std::vector<unsigned char>& decoded, std::string& fault)
{
    decoded.clear();
    if (IsDds(data, size) || !IsCompressedPicture(data, size) || size > 0xFFFFFFFFu) return true;
    const ComScope com;
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
            reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size));
    if (SUCCEEDED(hr)) hr = factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        hr = converter->Initialize(
                frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom);
    UINT width = 0, height = 0;
    if (SUCCEEDED(hr)) hr = converter->GetSize(&width, &height);
    const uint64_t pixelBytes = uint64_t(width) * height * 4;
    if (SUCCEEDED(hr) && (width == 0 || height == 0 || pixelBytes > 0x7FFFFFFFu)) hr = WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    if (SUCCEEDED(hr)) {
        decoded.assign(sizeof(DdsHeader) + size_t(pixelBytes), 0);
        hr = converter->CopyPixels(nullptr, width * 4, UINT(pixelBytes), decoded.data() + sizeof(DdsHeader));
    }
    if (FAILED(hr)) fault = WicFault(factory && decoder ? "decode" : "read", hr);
    SafeRelease(converter);
    SafeRelease(frame);
    SafeRelease(decoder);
    SafeRelease(stream);
    SafeRelease(factory);
    if (FAILED(hr)) {
        decoded.clear();
        return false;
    }

    // Alpha only where the picture has some: a JPEG stays a picture without alpha, as its own decode gives.
    bool opaque = true;
    for (size_t at = sizeof(DdsHeader) + 3; at < decoded.size() && opaque; at += 4) opaque = decoded[at] == 0xFF;
    DdsHeader header = {};
    std::memcpy(&header.magic, "DDS ", 4);
    header.size = 124;
    header.flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000; // caps, height, width, pitch, pixel format
    header.height = height;
    header.width = width;
    header.pitch = width * 4;
    header.formatSize = 32;
    header.formatFlags = opaque ? 0x40 : 0x41; // RGB, with alpha pixels
    header.bits = 32;
    header.red = 0x00FF0000;
    header.green = 0x0000FF00;
    header.blue = 0x000000FF;
    header.alpha = opaque ? 0 : 0xFF000000;
    header.caps = 0x1000; // texture
    std::memcpy(decoded.data(), &header, sizeof(header));
    return true;
}

ImageDecoder SetImageDecoder(ImageDecoder decoder)
{
    const ImageDecoder previous = CurrentDecoder;
    CurrentDecoder = decoder ? decoder : DecodeImageToDds;
    return previous;
}

namespace {

// What a worker made of one image; an abandoned one is dropped with its job.
struct DecodeResult {
    CappedRead read = CappedRead::Read;
    uint64_t size = 0;
    bool decoded = false;
    std::vector<unsigned char> input;
    std::vector<unsigned char> bytes;
    std::string fault;
    // Why the header check refused the picture; empty when it passed.
    std::string checkFault;
};

void Decode(ImageDecoder decoder, DecodeResult& result)
{
    // A picture its header check refuses is not decoded: the texture's creation refuses it with the reason.
    result.checkFault = ImageFault(result.input.data(), result.input.size());
    if (!result.checkFault.empty()) {
        result.decoded = true;
        result.bytes.swap(result.input);
        return;
    }
    result.decoded = decoder(result.input.data(), result.input.size(), result.bytes, result.fault);
    if (result.decoded && result.bytes.empty()) result.bytes.swap(result.input);
    result.input.clear();
}

} // namespace

bool DecodeBeforeDeadline(
        const std::string& name, const unsigned char* data, size_t size, std::vector<unsigned char>& decoded)
{
    decoded.clear();
    // A picture whose header bounds its cost is not worth a worker.
    if (CurrentDecoder == DecodeImageToDds && !IsCompressedPicture(data, size)) return true;
    // The worker owns its copy of the bytes: an abandoned decode outlives the caller's buffer.
    const auto input = std::make_shared<std::vector<unsigned char>>(data, data + size);
    const ImageDecoder decoder = CurrentDecoder;
    DecodeResult result;
    const bool ended = CStartDeadline::Instance().Run<DecodeResult>(name, [input, decoder] {
        DecodeResult made;
        made.input.swap(*input);
        Decode(decoder, made);
        return made;
    }, result);
    if (!ended) return false;
    // A picture the system cannot decode goes to the texture's creation as it stands, which refuses it at once and
    // logs the refusal in its own words; the worker has already paid whatever its decode cost.
    if (result.decoded) decoded = std::move(result.bytes);
    return true;
}

void DecodeOnThisThread(const unsigned char* data, size_t size, std::vector<unsigned char>& decoded)
{
    decoded.clear();
    if (CurrentDecoder == DecodeImageToDds && !IsCompressedPicture(data, size)) return;
    DecodeResult result;
    result.input.assign(data, data + size);
    Decode(CurrentDecoder, result);
    if (result.decoded && result.checkFault.empty()) decoded = std::move(result.bytes);
}

OutsideImage ReadAndDecodeBeforeDeadline(
        const std::string& name, const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& decoded)
{
    decoded.clear();
    const ImageDecoder decoder = CurrentDecoder;
    DecodeResult result;
    const bool ended = CStartDeadline::Instance().Run<DecodeResult>(name, [path, maxBytes, decoder] {
        DecodeResult made;
        made.read = ReadCappedFile(path, maxBytes, made.input, &made.size);
        if (made.read == CappedRead::Read) Decode(decoder, made);
        return made;
    }, result);
    if (!ended) return OutsideImage::Refused;
    if (result.read == CappedRead::Missing) return OutsideImage::Missing;
    if (result.read != CappedRead::Read) {
        LogPrintf(&MainLog, "%s refused: %s\n", name.c_str(), CappedReadFault(result.read, result.size, maxBytes).c_str());
        return OutsideImage::Refused;
    }
    if (!result.decoded) {
        LogPrintf(&MainLog, "%s refused: it is no picture the system can read (%s)\n", name.c_str(),
                result.fault.c_str());
        return OutsideImage::Refused;
    }
    // Said under the file's own name, once: the texture's creation would refuse it by its size alone.
    if (!result.checkFault.empty()) {
        LogPrintf(&MainLog, "%s refused: %s\n", name.c_str(), result.checkFault.c_str());
        return OutsideImage::Refused;
    }
    decoded = std::move(result.bytes);
    return OutsideImage::Decoded;
}

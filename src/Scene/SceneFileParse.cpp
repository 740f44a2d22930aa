// Parsing a scene file's bytes, with the parser's messages routed to our log.
#include "Scene/SceneFileParse.h"

#include "Scene/SceneLimits.h"
#include "Scene/StorageFileInputStream.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/stubs/logging.h>

namespace {

// The parser's own messages about a damaged file go to our log, the first few of each file.
void LogParserMessage(google::protobuf::LogLevel, const char*, int, const std::string& message)
{
    CLogMessageBudget::Log("Scene file parser: %.200s\n", message.c_str());
}

class ParserLogRoute {
public:
    explicit ParserLogRoute(const std::string& path)
        : m_Budget("scene file " + path), m_pPrevious(google::protobuf::SetLogHandler(LogParserMessage))
    {
    }
    ~ParserLogRoute() { google::protobuf::SetLogHandler(m_pPrevious); }
    ParserLogRoute(const ParserLogRoute&) = delete;
    ParserLogRoute& operator=(const ParserLogRoute&) = delete;

private:
    CLogMessageBudget m_Budget;
    google::protobuf::LogHandler* m_pPrevious;
};

// Every stream is made inside the guard: a reader's own buffer may be more than there is.
template <class MakeStream>
std::unique_ptr<ScenePack::Scene> ParseRecords(const std::string& path, MakeStream makeStream)
{
    std::unique_ptr<ScenePack::Scene> message(new ScenePack::Scene);
    try {
        const ParserLogRoute route(path);
        const auto stream = makeStream();
        google::protobuf::io::CodedInputStream coded(stream.get());
        coded.SetTotalBytesLimit(kMaxSceneFileBytes);
        // A stray end-of-group tag stops the parse early without failing it:
        // bytes left over are damage too. Records that miss a required field are found here, by one walk: the
        // parser's own check would write every missing field's name (hundreds of megabytes for a hostile file).
        const bool parsed = message->ParsePartialFromCodedStream(&coded) && message->IsInitialized();
        if (!parsed || !coded.ConsumedEntireMessage())
            LogPrintf(&MainLog, "FAILED to parse scene file: %s\n", path.c_str());
    } catch (const std::exception& error) {
        // Memory a damaged file asks for: the file is refused, the player goes on.
        LogPrintf(&MainLog, "FAILED to parse scene file: %s (%s)\n", path.c_str(), error.what());
        message.reset(new ScenePack::Scene);
    }
    return message;
}

} // namespace

std::unique_ptr<ScenePack::Scene> ParseSceneFileRecords(const std::string& path, Storage::IStorageFile* file)
{
    return ParseRecords(path, [file] { return std::make_unique<StorageFileInputStream>(file); });
}

std::unique_ptr<ScenePack::Scene> ParseSceneFileRecords(const std::string& path, const void* bytes, uint32_t size)
{
    return ParseRecords(
            path, [bytes, size] { return std::make_unique<google::protobuf::io::ArrayInputStream>(bytes, int(size)); });
}

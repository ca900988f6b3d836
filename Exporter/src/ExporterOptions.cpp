#include "ExporterOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "maxsdk/Interface.h"

namespace zyexp {

namespace {

// String lines keep at most this many bytes (the reader's buffer was 256 bytes).
constexpr size_t kMaxLineBytes = 255;

// Reads the options file the way it was always read: numbers separated by any
// white space (line ends included), text lines taken whole after the rest of the
// current line is skipped.
class CfgReader {
public:
    explicit CfgReader(std::string text) : text_(std::move(text)) {}

    bool readInt(int& out)
    {
        skipSpace();
        const char* begin = text_.c_str() + pos_;
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(begin, &end, 10);
        if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
            return false;
        pos_ += size_t(end - begin);
        out = int(value);
        return true;
    }
    bool readBool(bool& out)
    {
        int value = 0;
        if (!readInt(value))
            return false;
        out = value != 0;
        return true;
    }
    bool readFloat()
    {
        skipSpace();
        const char* begin = text_.c_str() + pos_;
        char* end = nullptr;
        std::strtod(begin, &end);
        if (end == begin)
            return false;
        pos_ += size_t(end - begin);
        return true;
    }
    void skipLine()
    {
        const size_t eol = text_.find('\n', pos_);
        pos_ = eol == std::string::npos ? text_.size() : eol + 1;
    }
    // The next whole line without its line end, cut to kMaxLineBytes; false at
    // the end of the file.
    bool readLine(std::string& out)
    {
        if (pos_ >= text_.size())
            return false;
        const size_t eol = text_.find('\n', pos_);
        const size_t end = eol == std::string::npos ? text_.size() : eol;
        out.assign(text_, pos_, end - pos_);
        pos_ = eol == std::string::npos ? text_.size() : eol + 1;
        if (!out.empty() && out.back() == '\r')
            out.pop_back();
        if (out.size() > kMaxLineBytes)
            out = cutToCharacter(out, kMaxLineBytes);
        return true;
    }

private:
    void skipSpace()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    // The first `limit` bytes without a UTF-8 sequence cut in two at the end.
    static std::string cutToCharacter(const std::string& text, size_t limit)
    {
        size_t end = limit;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        return text.substr(0, end);
    }

    std::string text_;
    size_t pos_ = 0;
};

// Reads the lines a file of version V holds into o, stopping at the first line
// that does not parse.
void readOptions(CfgReader& in, ExporterOptions& o)
{
    int version = 0, value = 0;
    bool flag = false;
    std::string line;
    if (!in.readInt(version))
        return;
    if (!in.readBool(flag))
        return;
    o.setReservedFlag(flag);
    if (!in.readInt(value))
        return;
    o.setSmoothNormals(value);
    if (!in.readBool(flag))
        return;
    o.setRunViewerAfterExport(flag);
    in.skipLine();
    if (!in.readLine(line))
        return;
    o.setViewerPath(FromUTF8(line));
    if (!in.readLine(line))
        return;
    o.setViewerArgs(FromUTF8(line));
    if (!in.readLine(line))
        return;
    o.setViewerWorkDir(FromUTF8(line));
    // Two values that are always 1 and no longer used.
    if (!in.readInt(value) || !in.readInt(value))
        return;
    // Versions before 10 carried a float and a number (before 6) or a number.
    if (version < 6 && (!in.readFloat() || !in.readInt(value)))
        return;
    if (version >= 6 && version <= 9 && !in.readInt(value))
        return;
    if (version > 2) {
        in.skipLine();
        if (!in.readLine(line))
            return;
        o.setModelScale(modelScaleIndex(line));
    }
    if (version > 3) {
        if (!in.readBool(flag))
            return;
        o.setExportHiddenObjects(flag);
    }
    if (version > 4) {
        if (!in.readBool(flag))
            return;
        o.setErrorOnInvalidUserDefs(flag);
    }
    if (version > 5 && !in.readInt(value))
        return;
    if (version > 6) {
        if (!in.readBool(flag))
            return;
        o.setShowExportStat(flag);
    }
    if (version > 7) {
        if (!in.readBool(flag))
            return;
        o.setShowNodeInfo(flag);
    }
    if (version > 8 && !in.readInt(value))
        return;
    if (version > 10 && in.readInt(value))
        o.setExportVersion(value);
}

} // namespace

double modelScaleFactor(int index) noexcept
{
    return index >= 0 && size_t(index) < kModelScales.size() ? kModelScales[index].factor
                                                               : kModelScales[kDefaultModelScale].factor;
}

int modelScaleIndex(const std::string& text) noexcept
{
    for (size_t i = 0; i < kModelScales.size(); ++i)
        if (text == kModelScales[i].text)
            return int(i);
    return kDefaultModelScale;
}

void ExporterOptions::setSmoothNormals(int mode) noexcept
{
    smoothNormals_ = std::clamp(mode, 0, 3);
}

void ExporterOptions::setModelScale(int index) noexcept
{
    modelScale_ = index >= 0 && size_t(index) < kModelScales.size() ? index : kDefaultModelScale;
}

void ExporterOptions::resetToDefaults()
{
    *this = ExporterOptions();
}

bool ExporterOptions::load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Options the file does not hold take their defaults; the key-time factor
    // belongs to the running export and stays.
    ExporterOptions read;
    read.setKeyTimeFactor(keyTimeFactorOn_, keyTimeFactor_);
    CfgReader reader(std::move(text));
    readOptions(reader, read);
    *this = std::move(read);
    return true;
}

bool ExporterOptions::save(const std::string& path) const
{
    std::ostringstream out;
    out << kOptionsFileVersion << '\n'
        << int(reservedFlag_) << '\n'
        << smoothNormals_ << '\n'
        << int(runViewerAfterExport_) << '\n'
        << ToUTF8(viewerPath_) << '\n'
        << ToUTF8(viewerArgs_) << '\n'
        << ToUTF8(viewerWorkDir_) << '\n'
        << 1 << '\n'
        << 1 << '\n'
        << kModelScales[size_t(modelScale_)].text << '\n'
        << int(exportHiddenObjects_) << '\n'
        << int(errorOnInvalidUserDefs_) << '\n'
        << 1 << '\n'
        << int(showExportStat_) << '\n'
        << int(showNodeInfo_) << '\n'
        << 0 << '\n'
        << exportVersion_ << '\n';
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    const std::string text = out.str();
    file.write(text.data(), std::streamsize(text.size()));
    return bool(file.flush());
}

std::string pluginConfigDirectory()
{
    Interface* host = GetCOREInterface();
    const MCHAR* dir = host ? host->GetDir(APP_PLUGCFG_DIR) : nullptr;
    return dir ? ToUTF8(dir) : std::string();
}

std::string optionsFilePath()
{
    return pluginConfigDirectory() + kOptionsFileName;
}

ExporterOptions& options()
{
    static ExporterOptions instance = [] {
        ExporterOptions loaded;
        loaded.load(optionsFilePath());
        return loaded;
    }();
    return instance;
}

} // namespace zyexp

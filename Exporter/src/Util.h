#pragma once
// The export's error list and its message function.
//
// Every problem an export finds is one message in a process-wide list; any
// message stops the file from being written. The list is shown at the end of
// the export and then cleared. The host calls the exporter on its main thread
// only, so the list needs no lock.
#include <string>
#include <vector>

namespace zyexp {

// Messages collected so far, in order (UTF-8).
std::vector<std::string>& errorList();

// Formats like printf into a 1024-byte buffer (at most 1023 bytes of text;
// longer output is cut) and appends the text to the error list.
void addMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The unit name a message reports for a source file path ("Export" for
// ".../Export.cpp"), the way messages name where they were raised.
const char* sourceUnit(const char* file);

} // namespace zyexp

// Adds "<formatted text>\tFile: <unit>:<line>." to the error list.
#define ZYEXP_MESSAGE(fmt, ...) \
    ::zyexp::addMessage(fmt "\tFile: %s:%d.", ##__VA_ARGS__, ::zyexp::sourceUnit(__FILE__), __LINE__)

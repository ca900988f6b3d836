#pragma once
// The export's error list and its message function.
//
// Every problem an export finds is one message in a process-wide list; any
// message stops the file from being written. The list is shown at the end of
// the export and then cleared. The host calls the exporter on its main thread
// only, so the list needs no lock.
#include <string>
#include <vector>

class Interface;
namespace zy {
class ExtException;
}

namespace zyexp {

// Messages collected so far, in order (UTF-8).
std::vector<std::string>& errorList();

// Formats like printf into a 1024-byte buffer (at most 1023 bytes of text;
// longer output is cut) and appends the text to the error list.
void addMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Adds a caught exception: "<text>.\tFile: <unit>:<line>." without a node name,
// "<text> Node: <name>.\tFile: <unit>:<line>." with one.
void addExceptionMessage(const zy::ExtException& e, const std::string& nodeName = std::string());

// The Errors text: "Error: " + message + "\r\n\r\n" for every message in order.
std::string errorsText();

// When the list is empty, answers false. Otherwise shows the modal "Errors"
// dialog with errorsText() over the host's main window, empties the list and
// answers true.
bool showErrors(Interface* host);

// The unit name a message reports for a source file path ("Export" for
// ".../Export.cpp"), the way messages name where they were raised.
const char* sourceUnit(const char* file);

} // namespace zyexp

// Adds "<formatted text>\tFile: <unit>:<line>." to the error list.
#define ZYEXP_MESSAGE(fmt, ...) \
    ::zyexp::addMessage(fmt "\tFile: %s:%d.", ##__VA_ARGS__, ::zyexp::sourceUnit(__FILE__), __LINE__)

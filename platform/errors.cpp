/*
 * Maps the program's error codes to the texts shown to the user. errorText searches one constant
 * table from the top and falls back to a general text, so a caller can pass whatever code it
 * received. Messages about refused settings name the setup or message field to correct.
 */
#include "platform/errors.h"

#include <array>
#include <utility>

namespace vorka {
namespace {

// The size is written out and must grow with each added row: too many rows do not compile, while a
// size too large silently adds entries with code 0 and empty text. The limits quoted in the texts,
// such as 32 for NAMELENGTH, are plain words and must be kept in step with the checks by hand.
constexpr std::array<std::pair<int, std::string_view>, 30> kTexts{{
    {kOk, ""},
    {kFileNotFound, "File Not Found"},
    {kPathNotFound, "Path Not Found"},
    {kTooManyOpenFiles, "Too Many Open Files"},
    {kAccessDenied, "Access Denied"},
    {kInsufficientMemory, "Insufficient Memory"},
    {kRecordNotAvailable, "Record Not Available"},
    {kInvalidDataFile, "Invalid Data File"},
    {kFileNotOpen, "File Not Open"},
    {kCreatesDuplicateKey, "Creates Duplicate Key"},
    {kInvalidFilename, "Invalid Filename"},
    {kInvalidRecordDeclaration, "Invalid Record Declaration"},
    {kFileAlreadyOpen, "File Already Open"},
    {kNoCreateAttribute, "No Create Attribute"},
    {kInvalidFieldTypeDescriptor, "Invalid Field Type Descriptor"},
    {kUnsupportedDataType, "Unsupported Data Type In File"},
    {kUnsupportedFileDriverFunction, "Unsupported File Driver Function"},
    {kFileSystemError, "File System Error"},
    {kDiskFull, "Disk Full"},
    {kInputOutputError, "Input/Output Error"},
    {kOperatingSystemError, "Operating System Error"},
    {kNameLengthTooLarge,
     "The setup's name length (NAMELENGTH) is too large: at most 32 is usable for a message that is not "
     "anonymous"},
    {kMaxLinesOutOfRange, "The setup's maximum lines per script (MAXLINESPERSCRIPT) must be from 5 to 10000"},
    {kNoMessageCharacter, "No message character is set: MESSAGECHAR is 0 in the message and in the setup"},
    {kLineFeedMessageCharacter,
     "The message character (MESSAGECHAR) 10 is a line feed, which would break every SAY line"},
    {kScriptNameOutsideDirectory, "The script name (SCRIPTNAME) must stay inside the Quake script directory"},
    {kScriptNameNotRunnable,
     "The script name (SCRIPTNAME) is blank or holds a space, a quotation mark, a semicolon or a control "
     "character"},
    {kContinuationNameTooLong,
     "The script name (SCRIPTNAME) is too long for continuation scripts: at most 9 characters up to and "
     "including its first dot"},
    {kTooManyContinuations, "The message needs more than 999 continuation scripts"},
    {kContinuationNameClash,
     "A continuation script would have the same name as the script name (SCRIPTNAME)"},
}};

}  // namespace

// The returned view points into string literals, so it stays valid for the whole run and needs no
// copy.
std::string_view errorText(int code) {
  for (const auto& [c, text] : kTexts) {
    // The first match wins, so a second row for the same code would not be reached.
    if (c == code) return text;
  }
  // Not empty, so an unlisted code cannot be mistaken for kOk, whose text is empty.
  return "Unknown Error";
}

}  // namespace vorka

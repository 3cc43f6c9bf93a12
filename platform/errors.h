// The system's error codes and their fixed texts: one table for every layer.
// 0 is success; every operation that can fail returns one of these codes.
#pragma once

#include <string_view>

namespace vorka {

enum ErrorCode : int {
  kOk = 0,
  // Codes of the file drivers (TPS files and the script text file).
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInsufficientMemory = 8,
  kRecordNotAvailable = 33,
  kInvalidDataFile = 36,
  kFileNotOpen = 37,
  kCreatesDuplicateKey = 40,
  kInvalidFilename = 45,
  kInvalidRecordDeclaration = 47,
  kFileAlreadyOpen = 52,
  kNoCreateAttribute = 54,
  kInvalidFieldTypeDescriptor = 75,
  kUnsupportedDataType = 79,
  kUnsupportedFileDriverFunction = 80,
  kFileSystemError = 90,
  // Operating-system failures that have no driver code of their own.
  kDiskFull = 100,
  kInputOutputError = 101,
  kOperatingSystemError = 102,
  // Refusals of script generation: settings or names that cannot give a sound chain of scripts.
  kNameLengthTooLarge = 200,
  kMaxLinesOutOfRange = 201,
  kNoMessageCharacter = 202,
  kLineFeedMessageCharacter = 203,
  kScriptNameOutsideDirectory = 204,
  kScriptNameNotRunnable = 205,
  kContinuationNameTooLong = 206,
  kTooManyContinuations = 207,
  kContinuationNameClash = 208,
};

// The fixed text of a code; "Unknown Error" for a code that is not in the table.
std::string_view errorText(int code);

}  // namespace vorka

#ifndef COMMON_ERRORTABLE_H_
#define COMMON_ERRORTABLE_H_

namespace zvk {

// The error codes the page and the updater share. The installer itself only
// produces these three; the page may ask for the text of any code.
enum ErrorCode {
  kErrorSuccess = 0,
  kErrorDownloadFailed = 15,
  kErrorInstallFailed = 16,
  kErrorCodeLimit = 39,  // the last code: its text also stands for every code outside the table
};

// The text of a code; codes outside 0..39 (negative ones too) give the text of 39.
const char* errorText(int code);

}  // namespace zvk

#endif  // COMMON_ERRORTABLE_H_

/*
 * Maps the shared error codes to the fixed texts that pages show, one text for each code from 0
 * through kErrorCodeLimit. A code outside that range is folded onto the last entry, so a lookup
 * always lands inside the table.
 */
#include "common/errorTable.h"

namespace zvk {
namespace {

// Texts 15 and 39 end in a blank, and "AutoUpate" is spelt so: pages compare them.
const char* const kErrorTexts[kErrorCodeLimit + 1] = {
    "Success",
    "Selected Audio Devices unavailable",
    "Passed stream is NULL",
    "Rendering Window is NULL. It did not get created in slave correctly",
    "Signalling channel is not yet created",
    "Unable to login",
    "Local media info passed as input is incorrect",
    "getUserMedia api is not called before creating newPeerConnection",
    "Invalid username. Username should be in the form user@domain",
    "Remote stream not yet created",
    "Already logged in",
    "Incorrect Date string pattern",
    "Invalid URL",
    "No Logs available for given search criteria",
    "Logs not found",
    "AutoUpate, Download operation failed ",
    "AutoUpate, Installation operation failed",
    "Error in Media initialization",
    "Error in Presence initialization",
    "Presentation request failed",
    "Call to server failed",
    "Setting of Mic Enhancements Failed",
    "Setting of Speaker Enhancements Failed",
    "Error in Selected Speakers",
    "XP Version not supported",
    "Selected microphone is not working",
    "Selected speaker is not working",
    "No CA Certificate",
    "Log upload already in progress",
    "Error in uploading log files",
    "Canceled uploading logs",
    "RTCP timed out",
    "Linux auto update is not supported",
    "Some meeting is already running on system",
    "Meeting reconnect initiated because of signalling error.",
    "Dual stream disabled because of low power cpu",
    "MacBookAir6 Camera does not work with 32 bit applications.",
    "Media re-initialization is complete",
    "Signalling channel already created. API should have been called before",
    "Invalid error code. Greater than max error code. ",
};

}  // namespace

const char* errorText(int code) {
  // Clamping first keeps every index within the table's kErrorCodeLimit + 1 entries: for example,
  // both 40 and -3 become 39 and give "Invalid error code. Greater than max error code. ".
  if (code < 0 || code > kErrorCodeLimit) code = kErrorCodeLimit;
  // Returns a pointer to a static string literal, so the caller may keep it for the life of the
  // program and must not free it.
  return kErrorTexts[code];
}

}  // namespace zvk

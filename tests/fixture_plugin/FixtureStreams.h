#ifndef TESTS_FIXTURE_PLUGIN_FIXTURESTREAMS_H_
#define TESTS_FIXTURE_PLUGIN_FIXTURESTREAMS_H_

// The fixture's stream members:
//   download(url, callback[, digest])  the download helper as the updater
//       uses it (cached file requested, 128 KiB blocks); callback gets
//       {success, size, progressCalls, lastProgress, contentType[, digest]}
//   countBytes(url, callback)  the same transfer, only counted;
//       callback gets {success, size}
//   recordStream(url[, bufferSize, seekable, cache, sinkInRequest]) -> id
//       a sink that writes down every event it sees
//   streamLog(id)  those events, one per line
//   closeStream(id)  ends the recorded stream from our side
//   openStreamCount()  streams the host still keeps
//   processMemory()  {rssKiB, peakKiB} of the browser process (Linux)
//   resetMemoryPeak()  starts a new peak from the current resident memory

#include <boost/weak_ptr.hpp>

#include "PluginCore/PluginCore.h"
#include "ScriptingCore/JSAPIAuto.h"

namespace fixture {

void addStreamMembers(FB::JSAPIAuto& api, const boost::weak_ptr<FB::PluginCore>& core);

}  // namespace fixture

#endif  // TESTS_FIXTURE_PLUGIN_FIXTURESTREAMS_H_

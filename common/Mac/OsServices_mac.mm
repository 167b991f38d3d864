#import <Foundation/Foundation.h>

#include "common/PosixOsServices.h"

namespace zvk {
namespace {

class MacOsServices : public PosixOsServices {
 public:
  std::string homeFolder() override {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    std::string path = [NSHomeDirectory() UTF8String];
    [pool release];
    return path;
  }

  std::string applicationDataFolder() override {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSArray* paths = NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory,
                                                         NSUserDomainMask, YES);
    std::string path = [[[paths objectAtIndex:0] stringByAppendingPathComponent:@""] UTF8String];
    [pool release];
    return path;
  }

  // The system's installer, run with an argument vector: the package path
  // comes from a download URL and must never reach a shell.
  int runPackageInstaller(const std::string& package, const std::string& target) override {
    return runProgram("/usr/sbin/installer", {"-pkg", package, "-target", target});
  }
};

}  // namespace

const char kPlugInsSubfolder[] = "/Library/Internet Plug-Ins";

// The raw status the vendor's existing packages end with on success.
const int kLegacySuccessStatus = 15;

bool isPackageInstalled(int rawStatus) {
  return rawStatus == 0 || rawStatus == kLegacySuccessStatus;
}

OsServices& platformOsServices() {
  static MacOsServices* services = new MacOsServices;
  return *services;
}

}  // namespace zvk

// macOS hand-over of OneShotManager's shot: performSelectorOnMainThread on a
// helper object, which the system runs later on the main thread whatever
// becomes of the instance that asked.

#import <Foundation/Foundation.h>

#include "NpapiCore/OneShotHandOver.h"

@interface OneShotManagerHelper : NSObject {
  FB::Npapi::OneShotManager* m_manager;
}
- (void)setManager:(FB::Npapi::OneShotManager*)manager;
- (void)shoot:(id)unused;
@end

@implementation OneShotManagerHelper
- (void)setManager:(FB::Npapi::OneShotManager*)manager {
  m_manager = manager;
}
- (void)shoot:(id)unused {
  if (m_manager) m_manager->shoot();
}
@end

namespace FB {
namespace Npapi {

namespace {

class CocoaHandOver : public OneShotHandOver {
 public:
  CocoaHandOver() : m_helper([OneShotManagerHelper new]) {
    [m_helper setManager:&OneShotManager::get()];
  }
  bool requestShot(NPP /*carrier*/) override {
    [m_helper performSelectorOnMainThread:@selector(shoot:) withObject:nil waitUntilDone:NO];
    return true;
  }
  bool dropsRequestsOfDestroyedInstances() const override { return false; }

 private:
  OneShotManagerHelper* m_helper;
};

}  // namespace

void installOneShotHandOver(const NPNetscapeFuncs* /*browserFuncs*/) {
  static CocoaHandOver* handOver = new CocoaHandOver();
  OneShotManager::get().setHandOver(handOver);
}

}  // namespace Npapi
}  // namespace FB

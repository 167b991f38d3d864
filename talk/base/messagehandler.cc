#include "talk/base/messagehandler.h"

namespace talk_base {

// Purging this handler's messages from the queues arrives with the queues.
MessageHandler::~MessageHandler() {}

}  // namespace talk_base

// Post-to-dispatch latency on an idle queue, against its floor: the bare pipe
// write and select wake-up of a thread. Both measure a round trip whose way
// back is the same (the woken thread writes one byte to a reply pipe that the
// benchmark thread reads), so the ratio shows the cost of the queue's way out.
#include <sys/select.h>
#include <unistd.h>

#include <thread>

#include "bench/ratio_reporter.h"
#include "talk/base/thread.h"

namespace {

class ReplyPipe {
 public:
  ReplyPipe() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~ReplyPipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  void Send(char byte = 0) {
    if (write(fds_[1], &byte, 1) != 1) abort();
  }
  void Receive() {
    char byte;
    if (read(fds_[0], &byte, 1) != 1) abort();
  }
  int read_fd() const { return fds_[0]; }

 private:
  int fds_[2];
};

class Replier : public talk_base::MessageHandler {
 public:
  explicit Replier(ReplyPipe* reply) : reply_(reply) {}
  void OnMessage(talk_base::Message* msg) override { reply_->Send(); }

 private:
  ReplyPipe* reply_;
};

void BM_PostToDispatchRoundTrip(benchmark::State& state) {
  ReplyPipe reply;
  Replier replier(&reply);
  talk_base::Thread thread;
  thread.Start();
  for (auto _ : state) {
    thread.Post(&replier);
    reply.Receive();
  }
  thread.Stop();
}
BENCHMARK(BM_PostToDispatchRoundTrip)->UseRealTime();

void BM_PipeSelectWakeUpRoundTrip(benchmark::State& state) {
  ReplyPipe wake, reply;
  std::thread waiter([&] {
    for (;;) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(wake.read_fd(), &readable);
      if (select(wake.read_fd() + 1, &readable, nullptr, nullptr, nullptr) <= 0) continue;
      char byte;
      if (read(wake.read_fd(), &byte, 1) != 1 || byte != 0) return;  // 1 means stop
      reply.Send();
    }
  });
  for (auto _ : state) {
    wake.Send();
    reply.Receive();
  }
  wake.Send(1);
  waiter.join();
}
BENCHMARK(BM_PipeSelectWakeUpRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return zvkbench::RunWithRatios(argc, argv,
                                 {{"BM_PostToDispatchRoundTrip", "BM_PipeSelectWakeUpRoundTrip"}});
}

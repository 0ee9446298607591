// The libcurl transfers of one thread, driven by that thread's Qt event loop: their sockets are
// watched by socket notifiers and libcurl's time-outs run on a timer, so a transfer ends on the
// thread that started it, with no thread of its own and no hand-over. Made, used and destroyed
// on that thread. Its connection cache carries keep-alive connections from one transfer to
// the next.
#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>

class TransferLoop {
  public:
    using Ended = std::function<void(CURLcode)>;
    // Asked after each of libcurl's steps: true ends the transfer there, as complete, before
    // libcurl would (its connection is then closed, unless libcurl finished it in that step).
    using Complete = std::function<bool()>;

    TransferLoop();
    ~TransferLoop();
    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

    // Starts driving easy, which is sent at once as far as its connection allows. ended runs
    // once, from the event loop, after the transfer has ended and left the loop; never from
    // within Add.
    void Add(CURL* easy, Ended ended, Complete complete = nullptr);
    // Stops driving easy, ended or not; its ended no longer runs. Not from within a libcurl
    // callback.
    void Remove(CURL* easy);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

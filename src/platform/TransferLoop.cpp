#include "platform/TransferLoop.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/CurlGlobal.h"

struct TransferLoop::Impl {
    // The notifiers of one socket, each made when libcurl first asks for its direction.
    struct SocketWatch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    CURLM* multi = nullptr;
    QTimer timer;   // libcurl's time-out
    QTimer ending;  // ends, from the event loop, the transfers that ended within Add
    std::unordered_map<curl_socket_t, SocketWatch> sockets;
    struct Transfer {
        Ended ended;
        Complete complete;
    };
    std::unordered_map<CURL*, Transfer> transfers;
    std::vector<std::pair<CURL*, CURLcode>> finished;  // read from libcurl, not yet ended
    bool closing = false;

    Impl() {
        CurlShare();  // libcurl's global initialisation
        multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Impl::OnSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Impl::OnTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { Act(CURL_SOCKET_TIMEOUT, 0); });
        ending.setSingleShot(true);
        QObject::connect(&ending, &QTimer::timeout, [this] { EndFinished(); });
    }

    ~Impl() {
        closing = true;
        for (const auto& [easy, transfer] : transfers)
            curl_multi_remove_handle(multi, easy);
        transfers.clear();
        curl_multi_cleanup(multi);  // closes the cached connections, and their watches
        sockets.clear();
    }

    static int OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
        static_cast<Impl*>(self)->Watch(socket, what);
        return 0;
    }

    static int OnTimer(CURLM*, long timeoutMs, void* self) {
        auto* impl = static_cast<Impl*>(self);
        if (timeoutMs < 0)
            impl->timer.stop();
        else if (!impl->closing)
            impl->timer.start(static_cast<int>(std::min<long>(timeoutMs, 1L << 30)));
        return 0;
    }

    void Watch(curl_socket_t socket, int what) {
        if (what == CURL_POLL_REMOVE) {
            const auto found = sockets.find(socket);
            if (found == sockets.end())
                return;
            Retire(found->second.read);
            Retire(found->second.write);
            sockets.erase(found);
            return;
        }
        SocketWatch& watch = sockets[socket];
        Want(watch.read, socket, QSocketNotifier::Read, CURL_CSELECT_IN,
             (what & CURL_POLL_IN) != 0);
        Want(watch.write, socket, QSocketNotifier::Write, CURL_CSELECT_OUT,
             (what & CURL_POLL_OUT) != 0);
    }

    void Want(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t socket,
              QSocketNotifier::Type type, int selected, bool wanted) {
        if (!wanted) {
            if (notifier)
                notifier->setEnabled(false);
            return;
        }
        if (notifier) {
            notifier->setEnabled(true);
            return;
        }
        notifier = std::make_unique<QSocketNotifier>(socket, type);
        QObject::connect(notifier.get(), &QSocketNotifier::activated,
                         [this, socket, selected] { Act(socket, selected); });
    }

    // A socket libcurl no longer watches. Its notifier may be the one whose signal is being
    // handled, so the event loop deletes it afterwards; the socket's number may be reused at
    // once, by a notifier of its own.
    void Retire(std::unique_ptr<QSocketNotifier>& notifier) {
        if (!notifier)
            return;
        notifier->setEnabled(false);
        if (closing)
            notifier.reset();
        else
            notifier.release()->deleteLater();
    }

    // Lets libcurl act on a socket (or its time-out), then ends the transfers it finished.
    void Act(curl_socket_t socket, int selected) {
        int running = 0;
        curl_multi_socket_action(multi, socket, selected, &running);
        CollectFinished();
        EndFinished();
    }

    // The transfers libcurl finished, and those whose owner needs nothing more.
    void CollectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                finished.emplace_back(message->easy_handle, message->data.result);
        }
        for (const auto& [easy, transfer] : transfers) {
            if (transfer.complete && transfer.complete() && !IsFinished(easy))
                finished.emplace_back(easy, CURLE_OK);
        }
    }

    bool IsFinished(CURL* easy) const {
        return std::any_of(finished.begin(), finished.end(),
                           [easy](const auto& done) { return done.first == easy; });
    }

    // An ended callback may add and remove transfers.
    void EndFinished() {
        const std::vector<std::pair<CURL*, CURLcode>> due = std::exchange(finished, {});
        for (const auto& [easy, result] : due) {
            const auto found = transfers.find(easy);
            if (found == transfers.end())
                continue;  // removed meanwhile
            Ended ended = std::move(found->second.ended);
            transfers.erase(found);
            curl_multi_remove_handle(multi, easy);  // its connection goes back to the cache
            ended(result);
        }
    }
};

TransferLoop::TransferLoop() : m_impl(std::make_unique<Impl>()) {}

TransferLoop::~TransferLoop() = default;

void TransferLoop::Add(CURL* easy, Ended ended, Complete complete) {
    m_impl->transfers.emplace(easy, Impl::Transfer{std::move(ended), std::move(complete)});
    curl_multi_add_handle(m_impl->multi, easy);
    // The request goes out now, not when the event loop next runs: the thread may have other
    // work before it returns there.
    int running = 0;
    curl_multi_socket_action(m_impl->multi, CURL_SOCKET_TIMEOUT, 0, &running);
    // A transfer that ended here (a refused connection) is ended from the event loop.
    m_impl->CollectFinished();
    if (!m_impl->finished.empty())
        m_impl->ending.start(0);
}

void TransferLoop::Remove(CURL* easy) {
    if (m_impl->transfers.erase(easy) > 0)
        curl_multi_remove_handle(m_impl->multi, easy);
}

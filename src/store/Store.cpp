#include "store/Store.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Database.h"
#include "platform/JobThreads.h"
#include "store/CommitGroups.h"

namespace {

// One thread's connection. Its owner opens it; CloseAllConnections may close it from the
// control thread while the owner does not use it, hence the mutex.
struct ThreadConnection {
    std::mutex mutex;
    std::unique_ptr<Database> database;  // under mutex; null until the first use
};

std::uint64_t NextStoreSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

}  // namespace

struct Store::Connections {
    Connections(std::string directory, std::optional<std::string> databaseKey)
        : dataDirectory(std::move(directory)), key(std::move(databaseKey)) {}

    // The connection of a thread that ended, taken out and closed on that thread.
    void Forget(std::thread::id thread) {
        std::unique_ptr<ThreadConnection> ended;
        const std::lock_guard lock(mutex);
        const auto found = byThread.find(thread);
        if (found == byThread.end())
            return;
        ended = std::move(found->second);
        byThread.erase(found);
    }

    const std::uint64_t serial = NextStoreSerial();
    const std::string dataDirectory;
    const std::optional<std::string> key;
    mutable std::mutex mutex;
    std::unordered_map<std::thread::id, std::unique_ptr<ThreadConnection>> byThread;  // under mutex
    // The turns the connections take to write.
    const std::shared_ptr<std::mutex> writerLock = std::make_shared<std::mutex>();
    // The connection of Write, used only in the writers' turn.
    ThreadConnection writing;
    // The connection of ReadShared.
    ThreadConnection sharedReading;
    // The connections that are no thread's own: each is in use while its mutex is held.
    std::array<ThreadConnection*, 2> StoreWide() { return {&writing, &sharedReading}; }
    CommitGroups groups;
    // A checkpoint of the write-ahead log is asked for and not yet done.
    std::atomic<bool> checkpointAsked{false};
    // The connection of the checkpoints that job threads run, used under its mutex only, so
    // that the store's end waits for one under way; closed (under that mutex) once the Store
    // has ended, when a job that comes later finds nothing to do. Not among StoreWide: a
    // checkpoint pulls no table from under anyone, so RequireOtherThreadsIdle ignores it.
    ThreadConnection checkpointing;
    bool closed = false;
};

namespace {

// The stores a thread has a connection of; at the thread's end each of them that still exists
// closes it.
class ThreadStores {
  public:
    ThreadStores() = default;
    ThreadStores(const ThreadStores&) = delete;
    ThreadStores& operator=(const ThreadStores&) = delete;
    ~ThreadStores() {
        for (const Link& link : m_links) {
            if (const auto connections = link.connections.lock())
                connections->Forget(std::this_thread::get_id());
        }
    }

    ThreadConnection* Find(std::uint64_t serial) const {
        for (const Link& link : m_links) {
            if (link.serial == serial)
                return link.connection;
        }
        return nullptr;
    }

    void Add(const std::shared_ptr<Store::Connections>& connections, ThreadConnection* connection) {
        std::erase_if(m_links, [](const Link& link) { return link.connections.expired(); });
        m_links.push_back(Link{connections->serial, connections, connection});
    }

  private:
    struct Link {
        std::uint64_t serial;
        std::weak_ptr<Store::Connections> connections;
        ThreadConnection* connection;  // owned by connections, valid while it exists
    };
    std::vector<Link> m_links;
};

thread_local ThreadStores t_stores;

std::unique_ptr<Database> OpenDatabase(const Store::Connections& connections) {
    auto db = Database::Open(DatabasePath(connections.dataDirectory), connections.key);
    db->UseWriteAheadLog();
    db->ShareWriterLock(connections.writerLock);
    return db;
}

// The write-ahead log is checkpointed once it holds this many pages (SQLite's own default).
constexpr int kCheckpointPages = 1000;

Database& ConnectionOfThisThread(const std::shared_ptr<Store::Connections>& connections) {
    ThreadConnection* connection = t_stores.Find(connections->serial);
    if (connection == nullptr) {
        auto created = std::make_unique<ThreadConnection>();
        connection = created.get();
        {
            const std::lock_guard lock(connections->mutex);
            connections->byThread[std::this_thread::get_id()] = std::move(created);
        }
        t_stores.Add(connections, connection);
    }
    const std::lock_guard lock(connection->mutex);
    if (!connection->database)
        connection->database = OpenDatabase(*connections);
    return *connection->database;
}

// A checkpoint syncs the log and the database file, which takes milliseconds: the writing
// connection leaves it to a job thread, on the store's checkpointing connection, which copies
// the log while the writers go on, instead of doing it in a commit that every writer waits
// for.
void AskForCheckpoint(const std::weak_ptr<Store::Connections>& of) {
    const auto connections = of.lock();
    if (!connections || connections->checkpointAsked.exchange(true))
        return;
    const bool queued = JobThreads::Shared().Run([of] {
        const auto connections = of.lock();
        if (!connections)
            return;
        {
            ThreadConnection& checkpointing = connections->checkpointing;
            const std::lock_guard lock(checkpointing.mutex);
            try {
                if (!connections->closed) {
                    if (!checkpointing.database)
                        checkpointing.database = OpenDatabase(*connections);
                    checkpointing.database->CheckpointPassive();
                }
            } catch (const DbError&) {
                // Left for the next request; the log only grows meanwhile.
            }
        }
        connections->checkpointAsked = false;
    });
    if (!queued)
        connections->checkpointAsked = false;
}

// The writing connection does not take the writers' turn itself: Write holds it throughout.
std::unique_ptr<Database> OpenWritingDatabase(const std::shared_ptr<Store::Connections>& of) {
    auto db = Database::Open(DatabasePath(of->dataDirectory), of->key);
    db->UseWriteAheadLog();
    db->CallWhenLogGrows(kCheckpointPages, [weak = std::weak_ptr(of)] { AskForCheckpoint(weak); });
    return db;
}

// Every connection of a store: the threads' own (under the store's mutex, which the caller
// holds), then the store-wide ones.
std::vector<ThreadConnection*> EveryConnection(Store::Connections& connections) {
    std::vector<ThreadConnection*> every;
    every.reserve(connections.byThread.size() + 3);
    for (const auto& [thread, connection] : connections.byThread)
        every.push_back(connection.get());
    for (ThreadConnection* connection : connections.StoreWide())
        every.push_back(connection);
    every.push_back(&connections.checkpointing);
    return every;
}

// Locks the mutex of each of those connections.
std::vector<std::unique_lock<std::mutex>> LockEach(const std::vector<ThreadConnection*>& every) {
    std::vector<std::unique_lock<std::mutex>> locks;
    locks.reserve(every.size());
    for (ThreadConnection* connection : every)
        locks.emplace_back(connection->mutex);
    return locks;
}

}  // namespace

Store::Store(std::string dataDirectory, std::optional<std::string> key)
    : m_connections(std::make_shared<Connections>(std::move(dataDirectory), std::move(key))) {}

Store::~Store() {
    {
        ThreadConnection& checkpointing = m_connections->checkpointing;
        const std::lock_guard lock(checkpointing.mutex);
        m_connections->closed = true;
        checkpointing.database.reset();
    }
    std::unordered_map<std::thread::id, std::unique_ptr<ThreadConnection>> all;
    {
        const std::lock_guard lock(m_connections->mutex);
        all.swap(m_connections->byThread);
    }
    // Closed here, outside the lock that an ending thread takes to close its own.
    all.clear();
}

const std::string& Store::dataDirectory() const {
    return m_connections->dataDirectory;
}

std::string Store::databasePath() const {
    return DatabasePath(m_connections->dataDirectory);
}

Database& Store::ThisThreadsConnection() {
    return ConnectionOfThisThread(m_connections);
}

void Store::Write(const std::function<void(Database&)>& write,
                  const std::function<void()>& afterCommit) {
    m_connections->groups.Run(write, afterCommit, [this](const CommitGroups::Write& group) {
        const std::lock_guard turn(*m_connections->writerLock);
        ThreadConnection& writing = m_connections->writing;
        const std::lock_guard lock(writing.mutex);
        if (!writing.database)
            writing.database = OpenWritingDatabase(m_connections);
        group(*writing.database);
    });
}

void Store::CheckpointSoon() {
    AskForCheckpoint(m_connections);
}

void Store::ReadShared(const std::function<void(Database&)>& read) {
    ThreadConnection& shared = m_connections->sharedReading;
    const std::lock_guard lock(shared.mutex);
    if (!shared.database)
        shared.database = OpenDatabase(*m_connections);
    read(*shared.database);
}

void Store::CloseAllConnections() {
    const std::lock_guard lock(m_connections->mutex);
    const std::vector<ThreadConnection*> every = EveryConnection(*m_connections);
    const auto locks = LockEach(every);
    for (const ThreadConnection* connection : every) {
        if (connection->database && connection->database->InUse())
            throw DbError(0, "the database is in use and cannot be closed");
    }
    for (ThreadConnection* connection : every)
        connection->database.reset();
}

void Store::RequireOtherThreadsIdle() const {
    const std::lock_guard lock(m_connections->mutex);
    for (const auto& [thread, connection] : m_connections->byThread) {
        if (thread == std::this_thread::get_id())
            continue;
        const std::lock_guard connectionLock(connection->mutex);
        if (connection->database && connection->database->InUse())
            throw DbError(0, "the database is in use by another thread");
    }
    // Write and ReadShared hold their connection's mutex while they work: in use when it
    // cannot be had.
    for (ThreadConnection* connection : m_connections->StoreWide()) {
        const std::unique_lock connectionLock(connection->mutex, std::try_to_lock);
        if (!connectionLock.owns_lock() || (connection->database && connection->database->InUse()))
            throw DbError(0, "the database is in use by another thread");
    }
}

int Store::OpenConnectionCount() const {
    const std::lock_guard lock(m_connections->mutex);
    const std::vector<ThreadConnection*> every = EveryConnection(*m_connections);
    const auto locks = LockEach(every);
    int open = 0;
    for (const ThreadConnection* connection : every)
        open += connection->database ? 1 : 0;
    return open;
}

std::string DatabasePath(const std::string& dataDirectory) {
    // "Path" names the directory without a trailing separator; one given with it still
    // yields a path the file system accepts.
    return dataDirectory + "/QJfenn.qjf";
}

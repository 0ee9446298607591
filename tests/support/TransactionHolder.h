// A thread that holds a write transaction open on its own connection of the store, for the
// tests of what must wait for, or refuse, a connection in use.
#pragma once

#include <future>
#include <thread>

#include "platform/Database.h"
#include "support/TestStore.h"

// A thread that opens a transaction, writes a row in it (table rows(thread, n), which the test
// creates), and holds it open until released:
// while it holds it, its connection is in use.
class TransactionHolder {
  public:
    TransactionHolder()
        : m_thread([this] {
              try {
                  Transaction transaction(TestDb());
                  TestDb().Exec("INSERT INTO rows VALUES(1, 1)");
                  m_held.set_value();
                  m_release.get_future().wait();
                  transaction.Commit();
                  m_committed.set_value(true);
              } catch (const DbError&) {
                  m_committed.set_value(false);
              }
          }) {
        m_held.get_future().wait();
    }
    ~TransactionHolder() {
        Release();
        m_thread.join();
    }

    void Release() {
        if (!m_released) {
            m_release.set_value();
            m_released = true;
        }
    }
    bool Committed() { return m_committed.get_future().get(); }

  private:
    std::promise<void> m_held;
    std::promise<void> m_release;
    std::promise<bool> m_committed;
    bool m_released = false;
    std::thread m_thread;
};

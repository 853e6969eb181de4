// A group of saves that reach the file in one SQLite commit, or not at all.
//
// While a transaction is open on a store, every Save() of that store (also
// the ones deep inside the record classes) only marks the changes; Commit()
// writes all of them in one commit. A transaction that ends without a
// commit rolls the store's in-memory values back to where it began, so
// nothing of a half-done change is left for a later save to write.
// Transactions nest: only the outermost one writes, and an inner one that
// ends without a commit makes the outer commit roll back and fail.
//
//     PrefsTransaction group;            // on the installed store
//     passwords.AddPassword(...);        // saves join the group
//     SimplifiedLogin::ResetPassword();
//     if (!group.Commit()) ...           // one commit, or the old state
#pragma once

#include <memory>

namespace kwo::platform {

class PrefsStore;

class PrefsTransaction {
public:
    // On the store installed in Prefs.
    PrefsTransaction();
    explicit PrefsTransaction(std::shared_ptr<PrefsStore> store);
    ~PrefsTransaction();
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;

    // False when the write failed (the changes stay pending, as after a
    // failed Save) or an inner transaction was abandoned (rolled back).
    // A second call does nothing and returns false.
    [[nodiscard]] bool Commit();

private:
    std::shared_ptr<PrefsStore> mStore;
    bool mOpen = true;
};

} // namespace kwo::platform

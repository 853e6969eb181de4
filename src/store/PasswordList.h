// The persisted list of the two passwords, stored under "MZ7CG" +
// "PasswordList", at most one entry per password id.
//
// While loaded (Init) it registers every password's key-change callback and
// its own finished callback, so a master-key change re-encrypts the
// verifiers and saves the list at once. Dispose() before dropping a loaded
// list; the destructor does the same as a safety net.
#pragma once

#include "store/ASerializer.h"
#include "store/Password.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class PasswordList : public ASerializer<PasswordList> {
public:
    PasswordList() = default;
    ~PasswordList() override;

    void Fields(platform::JsonFields& f) override;
    std::string SerializerIdExt() const override { return "PasswordList"; }
    void Init() override;

    void AddPassword(const std::shared_ptr<Password>& password);
    void RemovePassword(const std::shared_ptr<Password>& password);
    void RemovePassword(std::string_view passwordId);
    std::shared_ptr<Password> GetPassword(std::string_view passwordId) const;
    const std::vector<std::shared_ptr<Password>>& Passwords() const { return mPasswordList; }
    void Clear();
    void Dispose();
    void OnKeyChangedFinishedCallback();

    static void Delete(std::string_view passwordListId, std::string_view passwordId);

private:
    std::vector<std::shared_ptr<Password>> mPasswordList;
    bool mAddedFinishedCallbackFlag = false;
};

} // namespace kwo

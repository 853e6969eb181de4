/*
 * Ties each password's key-change callback to its place in the list: entries register on their way
 * in through Init or AddPassword and unregister before they leave. The list's own finished
 * callback saves the re-encrypted verifiers. Adding, removing and clearing change memory only, so
 * a caller must Save to keep the result.
 */
#include "store/PasswordList.h"

#include "store/Crypt.h"

#include <algorithm>

namespace kwo {

namespace {

Crypt::OnCryptKeyChangeFinishedCallback FinishedCallback(PasswordList* list)
{
    // Holds the bare list pointer, so a registered list must stay at its address until Dispose.
    return Crypt::OnCryptKeyChangeFinishedCallback::Bind<&PasswordList::OnKeyChangedFinishedCallback>(list);
}

} // namespace

PasswordList::~PasswordList()
{
    if (mAddedFinishedCallbackFlag)
        Dispose();
}

void PasswordList::Fields(platform::JsonFields& f)
{
    ASerializer::Fields(f);
    f("mPasswordList", mPasswordList);
}

void PasswordList::Init()
{
    // A damaged entry may hold nulls; a null record can do nothing useful.
    std::erase(mPasswordList, nullptr);
    if (!mAddedFinishedCallbackFlag) {
        Crypt::AddCryptKeyChangeFinishedCallback(FinishedCallback(this));
        mAddedFinishedCallbackFlag = true;
    }
    // A password that is already registered ignores the call, so Init may run again.
    for (const auto& password : mPasswordList)
        password->AddCryptKeyChangeCallback();
}

void PasswordList::AddPassword(const std::shared_ptr<Password>& password)
{
    if (!password)
        return;
    // Removing the old entry first keeps ids unique and stops its callback.
    if (auto old = GetPassword(password->PasswordId()))
        RemovePassword(old);
    password->AddCryptKeyChangeCallback();
    mPasswordList.push_back(password);
}

void PasswordList::RemovePassword(const std::shared_ptr<Password>& password)
{
    if (!password)
        return;
    // Compares pointers: another object with the same id stays.
    auto found = std::find(mPasswordList.begin(), mPasswordList.end(), password);
    if (found == mPasswordList.end())
        return;
    // Must precede the erase, since the argument may refer to the very element erased.
    password->RemoveCryptKeyChangeCallback();
    mPasswordList.erase(found);
}

void PasswordList::RemovePassword(std::string_view passwordId)
{
    RemovePassword(GetPassword(passwordId));
}

std::shared_ptr<Password> PasswordList::GetPassword(std::string_view passwordId) const
{
    for (const auto& password : mPasswordList)
        if (password->PasswordId() == passwordId)
            return password;
    return nullptr;
}

void PasswordList::Clear()
{
    for (const auto& password : mPasswordList)
        password->RemoveCryptKeyChangeCallback();
    mPasswordList.clear();
}

void PasswordList::Dispose()
{
    Clear();
    if (mAddedFinishedCallbackFlag) {
        Crypt::RemoveCryptKeyChangeFinishedCallback(FinishedCallback(this));
        mAddedFinishedCallbackFlag = false;
    }
}

void PasswordList::OnKeyChangedFinishedCallback()
{
    Save();
}

void PasswordList::Delete(std::string_view passwordListId, std::string_view passwordId)
{
    auto list = Load(passwordListId);
    list->RemovePassword(passwordId);
    // Save must come before Dispose, which empties the list.
    list->Save();
    list->Dispose();
}

} // namespace kwo

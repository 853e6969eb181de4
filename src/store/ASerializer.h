// Base of the app's persistent records (the password list, the device list).
//
// A record is stored as one JSON text under mPrefsKey = id + the record's
// SerializerIdExt(). Load never fails: a missing or damaged entry gives an
// empty record that carries the right key, and nothing is written until the
// record's next Save(), so a damaged entry stays on disk until then. A
// record made by plain construction has an empty key and Save() writes
// nothing (the temporary list of an import relies on this).
//
// T derives from ASerializer<T>, is default-constructible and implements
// SerializerIdExt() and Init(); Init runs after every Load. Records register
// themselves with Crypt in Init, so they live behind a unique_ptr and never
// move.
//
// A save that fails is an error in every build (the platform log, not the
// switchable development log): the change stays pending for the next save.
#pragma once

#include "platform/base/Log.h"
#include "platform/data/JsonSerializer.h"
#include "platform/prefs/Prefs.h"
#include "util/DebugScript.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo {

template <typename T> class ASerializer : public platform::ISerializable {
public:
    ASerializer() = default;
    ASerializer(const ASerializer&) = delete;
    ASerializer& operator=(const ASerializer&) = delete;
    ~ASerializer() override = default;

    std::string mPrefsKey;

    void Fields(platform::JsonFields& f) override { f("mPrefsKey", mPrefsKey); }

    virtual std::string SerializerIdExt() const = 0;
    virtual void Init() = 0;

    static std::unique_ptr<T> Load(std::string_view id)
    {
        const std::string key = std::string(id) + T().SerializerIdExt();
        const std::string text = platform::Prefs::GetString(key, "");
        auto record = std::make_unique<T>();
        bool parsed = false;
        if (!text.empty()) {
            try {
                parsed = platform::JsonSerializer::FromJsonOverwrite(text, *record);
            } catch (...) {
                parsed = false;
            }
        }
        if (!parsed) {
            if (!text.empty())
                DebugScript::LogWarning("Stored record is damaged and loads empty:", key);
            record = std::make_unique<T>();
        }
        // The key a record was found under is the key it belongs to. Every
        // record this store writes carries exactly that key inside; taking
        // a different one from the stored text would let a damaged entry
        // send all later saves elsewhere, or nowhere.
        record->mPrefsKey = key;
        // The next save writes about as much as was read: one buffer of that
        // size, not a string regrown through every power of two (each regrowth
        // of a large list a fresh block the system has to map in).
        record->mLastExportSize = parsed ? text.size() : 0;
        record->mLastRecordCount = parsed ? static_cast<const ASerializer&>(*record).RecordCount() : 0;
        record->Init();
        return record;
    }

    void Save()
    {
        if (mPrefsKey.empty())
            return;
        std::string text = Export();
        if (text.empty())
            return;
        platform::Prefs::TakeString(mPrefsKey, std::move(text));
        if (!platform::Prefs::Save())
            platform::Log::Error("Saving the settings store failed: " + mPrefsKey);
    }

    static void Delete(std::string_view id)
    {
        const std::string key = std::string(id) + T().SerializerIdExt();
        platform::Prefs::DeleteKey(key);
        if (!platform::Prefs::Save())
            platform::Log::Error("Saving the settings store failed: " + key);
    }

    std::string Export()
    {
        try {
            std::string text = platform::JsonSerializer::ToJson(*this, ExportSizeHint());
            mLastExportSize = text.size();
            mLastRecordCount = RecordCount();
            return text;
        } catch (...) {
            return "";
        }
    }

protected:
    // How many records of about equal size the text holds (0: not a list),
    // so that a list that grew (an import doubling it) gets the room of its
    // new length at once.
    virtual size_t RecordCount() const { return 0; }

private:
    // The room the next text is given: the last one's, scaled to the
    // records held now, with an eighth more.
    size_t ExportSizeHint() const
    {
        size_t size = mLastExportSize;
        const size_t count = RecordCount();
        if (mLastRecordCount > 0 && count > mLastRecordCount)
            size = size / mLastRecordCount * count;
        return size + size / 8;
    }

    // The size of the last text written or read, and the records it held.
    size_t mLastExportSize = 0;
    size_t mLastRecordCount = 0;
};

} // namespace kwo

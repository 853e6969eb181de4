#include "platform/base/Secret.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

// The buffers of SecretBytes come from new[]. This test program's own
// delete[] takes a copy of one watched allocation just before it is given
// back, so the test sees what the released memory still held.
namespace {
const void* gWatched = nullptr;
size_t gWatchedSize = 0;
std::vector<unsigned char> gAtRelease;
bool gReleased = false;

void NoteRelease(void* p) noexcept
{
    if (p && p == gWatched) {
        const auto* bytes = static_cast<const unsigned char*>(p);
        gAtRelease.assign(bytes, bytes + gWatchedSize);
        gReleased = true;
        gWatched = nullptr;
    }
}
} // namespace

void operator delete[](void* p) noexcept
{
    NoteRelease(p);
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    NoteRelease(p);
    std::free(p);
}
void* operator new[](size_t size)
{
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

namespace kwo::platform::testing {
namespace {

constexpr std::string_view kSecret = "Adm1n-Passwort!";

void Watch(const void* p, size_t size)
{
    gWatched = p;
    gWatchedSize = size;
    gAtRelease.clear();
    gReleased = false;
}

bool AllZero(const unsigned char* p, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Every way a secret's buffer is given back: the memory must hold zeros
// by then, not the secret.
TEST(SecretTest, BufferIsWipedBeforeItIsGivenBack)
{
    struct Case {
        const char* name;
        // Makes a holder of kSecret, watches its buffer, then lets it go.
        std::function<void()> run;
    };
    const Case cases[] = {
        {"SecretBytes destroyed",
            [] {
                SecretBytes b(reinterpret_cast<const uint8_t*>(kSecret.data()), kSecret.size());
                Watch(b.data(), b.size());
            }},
        {"SecretBytes cleared",
            [] {
                SecretBytes b(reinterpret_cast<const uint8_t*>(kSecret.data()), kSecret.size());
                Watch(b.data(), b.size());
                b.Clear();
                EXPECT_TRUE(b.empty());
            }},
        {"SecretBytes assigned over",
            [] {
                SecretBytes b(reinterpret_cast<const uint8_t*>(kSecret.data()), kSecret.size());
                Watch(b.data(), b.size());
                b = SecretBytes(4);
            }},
        {"SecretString destroyed",
            [] {
                SecretString s(kSecret);
                Watch(s.View().data(), s.size());
            }},
        {"SecretString cleared",
            [] {
                SecretString s(kSecret);
                Watch(s.View().data(), s.size());
                s.Clear();
            }},
        {"SecretString assigned over",
            [] {
                SecretString s(kSecret);
                Watch(s.View().data(), s.size());
                s = SecretString("neu");
            }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        tc.run();
        ASSERT_TRUE(gReleased) << "the watched buffer was not given back";
        ASSERT_EQ(gAtRelease.size(), kSecret.size());
        EXPECT_TRUE(AllZero(gAtRelease.data(), gAtRelease.size()))
            << "released memory still holds: "
            << std::string(reinterpret_cast<const char*>(gAtRelease.data()), gAtRelease.size());
    }
}

TEST(SecretTest, MovedSecretKeepsItsBufferAndLeavesTheSourceEmpty)
{
    SecretBytes a(reinterpret_cast<const uint8_t*>(kSecret.data()), kSecret.size());
    const uint8_t* buffer = a.data();
    Watch(buffer, a.size());
    SecretBytes b(std::move(a));
    EXPECT_FALSE(gReleased) << "a move hands the buffer on instead of copying it";
    EXPECT_EQ(b.data(), buffer);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
    b.Clear();
    ASSERT_TRUE(gReleased);
    EXPECT_TRUE(AllZero(gAtRelease.data(), gAtRelease.size()));
}

TEST(SecretTest, MovedFromHolderIsEmptyAndTakeWipesSource)
{
    std::string password = "Geheim#2024";
    SecretString s = SecretString::Take(password);
    EXPECT_TRUE(password.empty());
    EXPECT_EQ(s.View(), "Geheim#2024");
    SecretString t = std::move(s);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(t.View(), "Geheim#2024");
}

// Plain strings that had to carry a secret: the whole capacity is wiped,
// also the part past the current text that an earlier, longer value used.
TEST(SecretTest, WipeAndTakeClearThePlainStringsWholeBuffer)
{
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "Take" : "Wipe");
        std::string text(kSecret);
        text += text; // longer than the small-string buffer: on the heap
        text.resize(3);
        const char* buffer = text.data();
        const size_t capacity = text.capacity();
        SecretString kept;
        if (take)
            kept = SecretString::Take(text);
        else
            Wipe(text);
        EXPECT_TRUE(text.empty());
        ASSERT_EQ(text.data(), buffer) << "the wipe must not move the text elsewhere first";
        EXPECT_TRUE(AllZero(reinterpret_cast<const unsigned char*>(buffer), capacity));
        if (take) {
            EXPECT_EQ(kept.View(), kSecret.substr(0, 3));
        }
    }
}

} // namespace
} // namespace kwo::platform::testing

/*
 * Answers classification queries about a scene object by reading its application data chunks, each
 * found by the fixed owner class, the utility super class and a sub-id. Integer chunks go through
 * IntChunk, which treats any length other than 4 as absent; without a flags chunk an object counts
 * as renderable only.
 */
#include "FenQueries.h"

#include <cstring>
#include <optional>

namespace fen {

namespace {

constexpr int kSegments = 1;
constexpr int kBoundingBox = 4;
constexpr int kRenderableBit = 1;
constexpr int kShellBit = 2;
constexpr int kDefaultFlags = kRenderableBit;

AppDataChunk* Chunk(Animatable* a, DWORD subId) {
    return a ? a->GetAppDataChunk(kOwnerClassId, UTILITY_CLASS_ID, subId) : nullptr;
}

// An int32 chunk; one of another length counts as absent.
std::optional<int> IntChunk(Animatable* a, DWORD subId) {
    AppDataChunk* c = Chunk(a, subId);
    // Copying with memcpy means the chunk data need not be aligned for an int.
    if (!c || c->length != 4 || !c->data) return std::nullopt;
    int v = 0;
    std::memcpy(&v, c->data, 4);
    return v;
}

int Flags(Animatable* a) { return IntChunk(a, kFlagsSubId).value_or(kDefaultFlags); }

} // namespace

bool IsRenderable(Animatable* a) { return a && (Flags(a) & kRenderableBit) != 0; }
bool IsCollisionShell(Animatable* a) { return a && (Flags(a) & kShellBit) != 0; }
// A missing kind chunk gives nullopt, which compares unequal to 1 and to 4, so the answer is
// false.
bool IsCollisionSegments(Animatable* a) { return IntChunk(a, kObjectKindSubId) == kSegments; }
bool IsBoundingBox(Animatable* a) { return IntChunk(a, kObjectKindSubId) == kBoundingBox; }

MSTR MaterialType(Animatable* a) {
    if (!a) return MSTR();
    AppDataChunk* c = Chunk(a, kMaterialTypeSubId);
    if (!c) return kDefaultMaterialType;
    const char* text = static_cast<const char*>(c->data);
    std::size_t n = 0;
    while (text && n < c->length && text[n] != '\0') ++n;
    return FromUTF8(std::string_view(text ? text : "", n));
}

} // namespace fen

#include "sorting/PoolManager.h"

#include <bit>

namespace quillmoor {

// ---- SlotBitset ----

int32_t SlotBitset::Append() {
  const int32_t slot = size++;
  // Grow each level by a word when the level below spills into a new word,
  // and add a level on top while the top has more than one word.
  int64_t needed = size;
  for (size_t level = 0;; ++level) {
    const size_t words = static_cast<size_t>((needed + 63) / 64);
    if (level == levels.size()) {
      // A new summary level: one bit per word of the level below.
      std::vector<uint64_t> summary(words, 0);
      if (level > 0)
        for (size_t w = 0; w < levels[level - 1].size(); ++w)
          if (levels[level - 1][w]) summary[w / 64] |= uint64_t{1} << (w % 64);
      levels.push_back(std::move(summary));
    } else if (levels[level].size() < words) {
      levels[level].resize(words, 0);
    }
    if (words <= 1) break;
    needed = static_cast<int64_t>(words);
  }
  return slot;
}

void SlotBitset::Mark(int32_t slot) {
  auto bit = static_cast<uint64_t>(slot);
  for (auto& level : levels) {
    uint64_t& word = level[bit / 64];
    const bool wasEmpty = word == 0;
    word |= uint64_t{1} << (bit % 64);
    if (!wasEmpty) return;  // the levels above already know this word is non-empty
    bit /= 64;
  }
}

void SlotBitset::Unmark(int32_t slot) {
  auto bit = static_cast<uint64_t>(slot);
  for (auto& level : levels) {
    uint64_t& word = level[bit / 64];
    word &= ~(uint64_t{1} << (bit % 64));
    if (word != 0) return;  // still non-empty: the summary bit stays
    bit /= 64;
  }
}

bool SlotBitset::IsMarked(int32_t slot) const {
  const auto bit = static_cast<uint64_t>(slot);
  return (levels[0][bit / 64] >> (bit % 64)) & 1u;
}

int64_t SlotBitset::FindAt(size_t level, int64_t from) const {
  const std::vector<uint64_t>& words = levels[level];
  const auto limit = static_cast<int64_t>(words.size()) * 64;
  if (from >= limit) return -1;
  const auto w = static_cast<size_t>(from / 64);
  const uint64_t here = words[w] & (~uint64_t{0} << (from % 64));
  if (here) return static_cast<int64_t>(w * 64) + std::countr_zero(here);
  if (level + 1 == levels.size()) {
    // The top level has a single word, so nothing lies beyond it.
    for (size_t next = w + 1; next < words.size(); ++next)
      if (words[next]) return static_cast<int64_t>(next * 64) + std::countr_zero(words[next]);
    return -1;
  }
  const int64_t next = FindAt(level + 1, static_cast<int64_t>(w) + 1);
  if (next < 0) return -1;
  return next * 64 + std::countr_zero(words[static_cast<size_t>(next)]);
}

int32_t SlotBitset::FindFrom(int32_t from) const {
  if (levels.empty() || from >= size) return -1;
  const int64_t found = FindAt(0, from < 0 ? 0 : from);
  return found >= 0 && found < size ? static_cast<int32_t>(found) : -1;
}

// ---- PoolSlots ----

int32_t PoolSlots::Add(platform::SceneObject& object) {
  objects.emplace_back(&object);
  const int32_t slot = candidates.Append();
  if (!object.ActiveInHierarchy()) candidates.Mark(slot);
  return slot;
}

int32_t PoolSlots::FirstFree() const {
  // Marked slots are every object not active in the hierarchy. Most are free;
  // one hidden by an inactive parent keeps its own flag on and is passed over
  // (and stays marked, since its flag may go off while no hook can tell us).
  for (int32_t slot = candidates.FindFrom(0); slot >= 0; slot = candidates.FindFrom(slot + 1)) {
    platform::SceneObject* object = objects[static_cast<size_t>(slot)].Get();
    if (!object) {
      candidates.Unmark(slot);  // destroyed: never handed out again
      continue;
    }
    if (!object->ActiveSelf()) return slot;
  }
  return -1;
}

// ---- PooledObject ----

void PooledObject::OnEnable() {
  if (slots) slots->OnEntered(slot);
}

void PooledObject::OnDisable() {
  if (slots) slots->OnLeft(slot);
}

void PooledObject::OnDestroy() {
  // A destroyed object is noticed by the pool through its reference; only
  // the removal of this component alone needs reporting.
  if (slots && !Owner().IsDestroyed()) slots->OnUntracked(slot);
  slots.reset();
}

// ---- PoolManager ----

PoolManager* PoolManager::Instance = nullptr;

void PoolManager::OnCreate() {
  // One pool per play scene: a newer one replaces the old one whole.
  if (Instance && Instance != this) {
    PoolManager* old = Instance;
    Instance = nullptr;
    if (!old->IsDestroyed()) platform::Engine::Current().DestroyImmediate(old->Owner());
  }
  Instance = this;
}

void PoolManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace quillmoor

/*
 * Adapts the SDK's snapshot calls to PlayerSnapshot, refreshing the handler's current account
 * first where the stored document is built or replaced.
 */
#include "playerdata/GameSnapshotProvider.h"

#include <utility>

#include "playerdata/PlayerDataHandler.h"
#include "playerdata/PlayerSnapshot.h"

namespace quillmoor {

GameSnapshotProvider::GameSnapshotProvider(std::function<std::string()> userId) : userId(std::move(userId)) {}

// Calling an empty std::function would throw, so a missing query counts as nobody signed in.
std::string GameSnapshotProvider::SignedInUser() const { return userId ? userId() : std::string(); }

std::string GameSnapshotProvider::BuildSnapshot() {
  PlayerDataHandler::SetCurrentAccount(SignedInUser());
  return PlayerSnapshot::Build();
}

void GameSnapshotProvider::ApplySnapshot(const std::string& dataJson) {
  // Asked once, so the account made current and the one bound below cannot differ.
  const std::string user = SignedInUser();
  PlayerDataHandler::SetCurrentAccount(user);
  PlayerSnapshot::Apply(dataJson);
  // Must stay last: an exception from Apply skips it, which keeps the old binding.
  PlayerDataHandler::BindActiveAccount(user);
}

std::string GameSnapshotProvider::MigrateSnapshot(const std::string& dataJson) {
  return PlayerSnapshot::Migrate(dataJson);
}

bool GameSnapshotProvider::HasPersistableData(const std::string& dataJson) {
  return PlayerSnapshot::HasProgress(dataJson);
}

}  // namespace quillmoor

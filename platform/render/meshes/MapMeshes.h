#pragma once
#include "platform/render/MeshData.h"

namespace platform::meshes {

/// Size of a map piece: the ground runs along z (the direction the map
/// scrolls) and is centred on the piece's origin, its top at y 0.
struct MapPieceSettings {
  float Length = 12.0f;  ///< world units along z
  float Width = 8.0f;    ///< world units along x
  /// Picks where the trees and rocks stand, so neighbouring pieces differ.
  /// The same variant always gives the same piece.
  int Variant = 0;
};

/// A stretch of grassy ground with trees and rocks along both edges, leaving
/// the middle free for the winding row of level stops (which swing at most
/// two units either side, on pedestals half a unit wide).
MeshData MapPiece(const MapPieceSettings& settings = {});
/// A level stop: a round pedestal standing on the ground, its top at y 0.15.
MeshData LevelStop();
/// The path from one stop to the next: a flat strip from the origin one unit
/// along +z, meant to be turned towards the next stop and stretched along z
/// to the distance between them.
MeshData LevelStopConnector();

}  // namespace platform::meshes

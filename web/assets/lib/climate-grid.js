// Where a latitude and longitude fall in the 5° tiles of 0.5° grid points, and which grid
// point stands for them: the nearest one that is mostly land, so that a coastal town is not
// given the sea's climate. Pure functions over a tile's values.

/** Longitude wrapped into [−180, 180). */
export function wrapLongitude(lon) {
  return (((lon + 180) % 360) + 360) % 360 - 180;
}

/**
 * The tile holding a point and the point's fractional grid position in it:
 * { tileLat, tileLon, y, x, n } with y, x in grid steps north and east of the tile's corner.
 */
export function tilePosition(lat, lon, tile, step) {
  const wrapped = wrapLongitude(lon);
  const tileLat = Math.floor(lat / tile) * tile;
  const tileLon = Math.floor(wrapped / tile) * tile;
  return {
    tileLat,
    tileLon,
    y: (lat - tileLat) / step,
    x: (wrapped - tileLon) / step,
    n: Math.round(tile / step),
  };
}

/**
 * The grid point [i, j] that answers for fractional position (y, x): within `radius` points
 * of the nearest one and inside the tile, the nearest whose land share reaches the first
 * threshold that any point reaches (ties go to the first found, rows south to north, points
 * west to east); with none, the nearest point clamped into the tile.
 * `landAt(i, j)` gives a point's land share on the thresholds' scale.
 */
export function landPoint({ y, x, n }, landAt, radius, thresholds) {
  const ci = Math.round(y);
  const cj = Math.round(x);
  for (const threshold of thresholds) {
    let best = null;
    let bestDistance = Infinity;
    for (let i = ci - radius; i <= ci + radius; i++) {
      if (i < 0 || i >= n) continue;
      for (let j = cj - radius; j <= cj + radius; j++) {
        if (j < 0 || j >= n) continue;
        if (!(landAt(i, j) >= threshold)) continue;
        const distance = (i - y) ** 2 + (j - x) ** 2;
        if (distance < bestDistance) {
          best = [i, j];
          bestDistance = distance;
        }
      }
    }
    if (best) return best;
  }
  const clamp = (v) => Math.min(n - 1, Math.max(0, v));
  return [clamp(ci), clamp(cj)];
}

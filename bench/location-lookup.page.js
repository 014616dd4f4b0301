// One round of the location-lookup benchmark, run inside a freshly opened page by both
// bench/location-browser.bench.js (Chromium) and bench_location_webkit (WebKitGTK), so the two
// engines time exactly the same work. Callers append `return lookupRound(query, warmRuns);`.
//
// cold: empty result cache in storage and a new page (empty per-page fetch caches), so the
//       place file(s) and, when that data set is built, the climate tile are fetched and parsed;
// warm: the same lookup again on the same page, averaged over `warmRuns` calls because one
//       warm call is below the engines' coarsened performance.now();
// tile: a cold degree-day read at the found place (its metadata and one tile fetched and
//       parsed), since the lookup itself reads a climate tile only when that data set is built.
async function lookupRound(query, warmRuns) {
  const m = await import('/assets/lib/location.js');
  const climate = await import('/assets/lib/climate.js');
  for (const key of Object.keys(localStorage)) {
    if (key.startsWith(m.CACHE_PREFIX)) localStorage.removeItem(key);
  }
  const files = [];
  // Counting every data request; it also empties the per-page caches, which a new page has
  // already done, in case the page itself looked anything up while starting.
  m.useFetch((url, init) => {
    files.push(String(url).replace(/^\/data\//, '').replace(/\?.*$/, ''));
    return fetch(url, init);
  });

  let start = performance.now();
  const record = await m.resolveLocation(query);
  const cold = performance.now() - start;
  const coldFiles = files.slice();

  start = performance.now();
  for (let i = 0; i < warmRuns; i++) await m.resolveLocation(query);
  const warm = (performance.now() - start) / warmRuns;

  const warmFiles = (files.length - coldFiles.length) / warmRuns;

  let tile = null;
  let tileFiles = [];
  if (record && Number.isFinite(record.lat)) {
    m.clearDataCaches();
    const before = files.length;
    start = performance.now();
    const gdd = await climate.gddAt(record.lat, record.lon, record.elev);
    if (gdd) gdd.months(10);
    tile = performance.now() - start;
    tileFiles = files.slice(before);
  }

  m.useFetch(null);
  return {
    cold,
    warm,
    tile,
    files: coldFiles,
    warmFiles,
    tileFiles,
    label: record ? record.label : null,
    source: record ? record.source : null,
  };
}

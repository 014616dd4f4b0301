// Time of a location lookup in the page, in headless Chromium over plenk-serve: a cold lookup
// (no stored result, a fresh page, so the place file and the climate tile are fetched and
// parsed) and a warm one (the same lookup again on that page), plus a cold degree-day tile read
// at the place found (see location-lookup.page.js). Every round opens a new browser
// context, so neither the result cache nor the browser's own cache carries over. Prints the
// median and range in milliseconds; it never fails on a time.
// Run: PLENK_SERVE=<build>/bin/plenk-serve node bench/location-browser.bench.js [rounds]
// The same round runs in the real web view through bench/bench_location_webkit.sh.

import { readFileSync } from 'node:fs';
import { launchBrowser, openPage, startServer } from '../tests/browser/harness.js';

const QUERIES = ['10001', 'Springfield, IL', 'Perth, Western Australia', 'SW1A 1AA'];
const ROUNDS = Math.max(1, Number(process.argv[2]) || 7);
const WARM_RUNS = 200;
const ROUND_SOURCE = readFileSync(new URL('./location-lookup.page.js', import.meta.url), 'utf8');

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const mid = v.length >> 1;
  return v.length % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
};
const fmt = (v) => (v < 1 ? v.toFixed(3) : v.toFixed(1));
const summary = (values) =>
  `${fmt(median(values)).padStart(8)}  (${fmt(Math.min(...values))}-${fmt(Math.max(...values))})`;

const server = await startServer();
let browser = null;
try {
  browser = await launchBrowser();
  console.log(`Chromium ${browser.version()}, ${ROUNDS} rounds per query, warm = mean of ${WARM_RUNS} calls`);
  console.log(`${'query'.padEnd(26)}${'cold ms median (range)'.padEnd(28)}${'warm ms median (range)'.padEnd(28)}` +
    `${'tile ms median (range)'.padEnd(28)}requests: cold / per warm call / tile`);
  for (const query of QUERIES) {
    const cold = [];
    const warm = [];
    const tile = [];
    let last = null;
    for (let i = 0; i < ROUNDS; i++) {
      const { context, page, errors } = await openPage(browser, server.url, 'index.html');
      try {
        last = await page.evaluate(
          `(async () => { ${ROUND_SOURCE}\nreturn lookupRound(${JSON.stringify(query)}, ${WARM_RUNS}); })()`);
        if (errors.length) console.error(`  page errors: ${errors.join('; ')}`);
      } finally {
        await context.close();
      }
      cold.push(last.cold);
      warm.push(last.warm);
      if (last.tile !== null) tile.push(last.tile);
    }
    const found = last.label ? `→ ${last.label} [${last.source}]` : '→ not found';
    console.log(`${query.padEnd(26)}${summary(cold).padEnd(28)}${summary(warm).padEnd(28)}` +
      `${(tile.length ? summary(tile) : '       -').padEnd(28)}` +
      `${last.files.length} / ${last.warmFiles} / ${last.tileFiles.length}`);
    console.log(`  ${found}; cold read ${last.files.join(', ')}; tile read ${last.tileFiles.join(', ') || '-'}`);
  }
} finally {
  if (browser) await browser.close();
  await server.stop();
}

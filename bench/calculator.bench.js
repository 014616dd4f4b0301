// Recalculating a feed of 12 ingredient rows in 4 concentrate tanks: the model alone in Node,
// and, when plenk-serve and Chromium are at hand, one keystroke in a target ppm box of the page
// (recalculation and the full re-render it triggers). Run: node bench/calculator.bench.js
// Prints milliseconds per operation; it never fails on a time.
import { existsSync } from 'node:fs';
import { calculate } from '../web/assets/tools/calculator/dosing.js';
import { mixingBlocks, mixingSteps } from '../web/assets/tools/calculator/mixing.js';
import { profileOf } from '../web/assets/tools/calculator/profile.js';

const products = [
  { name: 'Calcium Nitrate', npk: '15.5-0-0', Ca: 19, nh4pct: 7 },
  { name: 'Potassium Nitrate', npk: '13.6-0-46' },
  { name: 'Magnesium Sulfate', npk: '0-0-0', Mg: 10, S: 13 },
  { name: 'Monopotassium Phosphate', npk: '0-52-34' },
  { name: 'Potassium Sulfate', npk: '0-0-50', S: 17.5 },
  { name: 'Iron EDTA', npk: '0-0-0', Fe: 13 },
  { name: 'Manganese Sulfate', npk: '0-0-0', Mn: 31, S: 18 },
  { name: 'Zinc Sulfate', npk: '0-0-0', Zn: 35, S: 17 },
  { name: 'Boric Acid', npk: '0-0-0', B: 17.5 },
  { name: 'Copper Sulfate', npk: '0-0-0', Cu: 25, S: 12 },
  { name: 'Sodium Molybdate', npk: '0-0-0', Mo: 39, Na: 19 },
  { name: 'Potassium Silicate', npk: '0-0-25', Si: 12, density: 1.3 },
];
const bases = ['N', 'K', 'Mg', 'P', 'K', 'Fe', 'Mn', 'Zn', 'B', 'Cu', 'Mo', 'Si'];
const ppm = [150, 120, 50, 50, 60, 2.5, 0.5, 0.3, 0.3, 0.05, 0.05, 20];
const tanks = ['Tank A', 'Tank B', 'Tank C', 'Tank D'];
export const rows = products.map((p, i) => ({ fertName: p.name, baseElement: bases[i], basePPM: ppm[i], tank: tanks[i % 4] }));
const setup = {
  systemType: 'batch',
  batchTankVolume: 200,
  tanks: tanks.map((name) => ({ name, ratio: 100, batch: 5 })),
  sourceWater: { type: 'tap', tested: true, ppm: { Ca: 30, Mg: 8, Cl: 20 } },
};
const targets = { targetN: 180, targetP: 50, targetK: 250, targetMicros: { Ca: 180, Mg: 50, S: 60, Fe: 2.5, Cl: 50 } };

function timeIt(runs, body) {
  for (let i = 0; i < 50; i++) body();
  const start = process.hrtime.bigint();
  for (let i = 0; i < runs; i++) body();
  return Number(process.hrtime.bigint() - start) / 1e6 / runs;
}

const model = timeIt(2000, () => {
  const result = calculate({ setup, units: 'imperial', rows, products });
  profileOf(result, targets);
  for (const b of mixingBlocks(result)) mixingSteps(b, 'imperial');
});
console.log(`model: recalculation with profile and mixing guide, 12 rows × 4 tanks: ${model.toFixed(3)} ms`);

const serve = process.env.PLENK_SERVE || '/work/main/build/bin/plenk-serve';
if (existsSync(serve) && existsSync(process.env.PLENK_CHROMIUM || '/usr/bin/chromium')) {
  const { startServer, launchBrowser } = await import('../tests/browser/harness.js');
  const server = await startServer(serve);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    const DOC = 'plenk:doc:users/plenk/';
    await page.goto(server.url + 'index.html');
    await page.evaluate(({ DOC, products, rows, setup }) => {
      localStorage.clear();
      products.forEach((p, i) => localStorage.setItem(`${DOC}fertilizers/f${i}`, JSON.stringify(p)));
      localStorage.setItem(DOC + 'recipes/r1', JSON.stringify({
        name: 'Bench', rows, units: 'imperial', substrate: 'hydro_inert',
        setupSnap: { systemType: setup.systemType, reservoirVolume: 50, batchTankVolume: setup.batchTankVolume, tanks: setup.tanks },
        sourceWater: { ...setup.sourceWater, testId: null, testName: '' }, createdAt: { __ts: 1 },
      }));
      localStorage.setItem(DOC + 'spaces/s1', JSON.stringify({ name: 'Bench', calc: { recipeId: 'r1', name: 'Bench' }, createdAt: { __ts: 1 } }));
      localStorage.setItem('corvane-active-space', 's1');
    }, { DOC, products, rows, setup });
    await page.goto(server.url + 'calculator.html');
    await page.waitForFunction(() => window.__calculatorReady === true);
    const perKey = await page.evaluate(() => {
      const box = document.getElementById('ppm0');
      const runs = 200;
      const start = performance.now();
      for (let i = 0; i < runs; i++) {
        box.value = String(140 + (i % 20));
        box.dispatchEvent(new Event('input', { bubbles: true }));
      }
      return (performance.now() - start) / runs;
    });
    console.log(`Chromium page: one keystroke in a target ppm box (recalculate and re-render): ${perKey.toFixed(2)} ms`);
  } finally {
    await browser.close();
    await server.stop();
  }
} else {
  console.log('Chromium page: skipped (no plenk-serve build or no Chromium)');
}

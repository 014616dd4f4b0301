// The feed report drawn as PDF pages and read back with pdftotext.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createCanvas } from '@napi-rs/canvas';
import { pdfFromCanvases } from '../../web/assets/lib/pdf.js';
import { calculate } from '../../web/assets/tools/calculator/dosing.js';
import { reportSections } from '../../web/assets/tools/calculator/report.js';
import { drawReport } from '../../web/assets/tools/calculator/report-view.js';

const products = [
  { name: 'Calcium Nitrate', npk: '15.5-0-0', Ca: 19, nh4pct: 7 },
  { name: 'Magnesium Sulfate', npk: '0-0-0', Mg: 10, S: 13 },
  { name: 'Potassium Nitrate', npk: '13.6-0-46' },
];

function twoTankFeed() {
  return calculate({
    setup: {
      systemType: 'injector',
      tanks: [{ name: 'Tank A', ratio: 100, batch: 5 }, { name: 'Tank B', ratio: 100, batch: 5 }],
      sourceWater: { type: 'tap', tested: true, ppm: { Ca: 20, Cl: 30 }, readings: { pH: 7.4 } },
    },
    units: 'imperial',
    rows: [
      { fertName: 'Calcium Nitrate', baseElement: 'N', basePPM: 155, tank: 'Tank A' },
      { fertName: 'Magnesium Sulfate', baseElement: 'Mg', basePPM: 50, tank: 'Tank A' },
      { fertName: 'Potassium Nitrate', baseElement: 'K', basePPM: 200, tank: 'Tank B' },
    ],
    products,
  });
}

test('the report lists ingredients, warnings, the profile and the mixing steps', () => {
  const recipe = { name: 'Tomato Bloom', targetN: 180, targetP: 50, targetK: 250, targetMicros: { Cl: 50 } };
  const report = reportSections({ result: twoTankFeed(), recipe, water: { testName: 'City 2026' }, date: new Date(2026, 4, 1) });
  assert.equal(report.title, 'Tomato Bloom');
  assert.ok(report.chips.includes('Tanks: Tank A 1:100, Tank B 1:100'));
  assert.ok(report.chips.includes('Water: Tap / City · tested'));
  assert.ok(report.chips.includes('Medium: Inert hydro (rockwool, perlite, NFT/DWC)'));
  assert.ok(report.chips.includes('Water test: City 2026'));
  const all = report.sections.flatMap((s) => [s.heading, ...s.lines]);
  assert.ok(all.includes('2. Calcium Nitrate (15.5-0-0) · N @ 155 ppm · Tank A · 378.54 g/gal · Add to tank: 4.17 lb'));
  assert.ok(all.includes('1. Magnesium Sulfate (0-0-0) · Mg @ 50 ppm · Tank A · 189.27 g/gal · Add to tank: 2.09 lb'), all.join('\n'));
  assert.ok(all.includes('Cl: 30 ppm · target 50 · Under limit'));
  assert.ok(all.some((l) => l.startsWith('   ⚠ Calcium (Calcium Nitrate) is sharing this tank')));
  assert.ok(all.includes('Tank B (5 gal concentrate · 1:100)'));
  assert.ok(all.includes('4. Run this concentrate through your injector at 1:100.'));
  assert.equal(report.sections.at(-1).heading, 'Notes');
});

test('the PDF of the report carries its key lines as text', () => {
  const recipe = { name: 'Tomato Bloom', targetN: 180, targetP: 50, targetK: 250, targetMicros: {} };
  const report = reportSections({ result: twoTankFeed(), recipe, water: {}, date: new Date(2026, 4, 1) });
  const pages = drawReport(report, (w, h) => createCanvas(w, h));
  const dir = mkdtempSync(join(tmpdir(), 'plenk-feed-'));
  try {
    const file = join(dir, 'feed.pdf');
    return pdfFromCanvases(pages).arrayBuffer().then((buf) => {
      writeFileSync(file, Buffer.from(buf));
      const text = execFileSync('pdftotext', ['-enc', 'UTF-8', file, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
      for (const want of [
        'Tomato Bloom - Fertigation Recipe',
        'Ingredients',
        'Add to tank: 4.17 lb',
        'Calcium (Calcium Nitrate) is sharing this tank with sulfate/phosphate (Magnesium Sulfate).',
        'Fill Tank A about three-quarters full with water.',
        'Always add acid to water, never water to acid.',
      ]) {
        assert.ok(text.includes(want), `pdftotext lacks ${JSON.stringify(want)}:\n${text}`);
      }
    }).finally(() => rmSync(dir, { recursive: true, force: true }));
  } catch (err) {
    rmSync(dir, { recursive: true, force: true });
    throw err;
  }
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  niceTicks, fmtNum, slug, wrapLines, clipText, seriesInk, FONT, SERIES,
  recordText, textRuns, placeRun,
} from '../../web/assets/lib/pdf-draw.js';

// Every character is 10 px wide: widths become easy to reason about.
const mono = { measureText: (s) => ({ width: Array.from(String(s)).length * 10 }) };

test('niceTicks picks 1/2/5 steps and covers the range', () => {
  const cases = [
    [[0, 87, 5], [0, 20, 40, 60, 80]],
    [[0, 100, 5], [0, 20, 40, 60, 80, 100]],
    [[0, 1, 10], [0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1]],
    [[-7, 7, 4], [-5, 0, 5]],
    [[3, 3, 5], [3]],
    [[5, 1, 5], [5]],
    [[0, 0.03, 3], [0, 0.01, 0.02, 0.03]],
    [[12, 58, 0], [50]],
    [[0, 2.5e6, 5], [0, 500000, 1000000, 1500000, 2000000, 2500000]],
  ];
  for (const [args, want] of cases) assert.deepEqual(niceTicks(...args), want, `niceTicks(${args})`);
});

test('fmtNum rounds by magnitude and drops trailing zeros', () => {
  const cases = [
    [3.14159, '3.14'], [12.34, '12.3'], [123.4, '123'], [-123.5, '-123'], [2.5, '2.5'],
    [2, '2'], [10, '10'], [0, '0'], [-0.001, '0'], [99.96, '100'], [1234567.8, '1234568'],
    [0.005, '0.01'], [NaN, ''], [Infinity, ''],
  ];
  for (const [v, want] of cases) assert.equal(fmtNum(v), want, `fmtNum(${v})`);
});

test('slug makes plain ASCII file-name stems', () => {
  const cases = [
    ['  Tomato – Bed 3  ', 'tomato-bed-3'],
    ['', 'sheet'],
    ['   ', 'sheet'],
    [null, 'sheet'],
    ['---', 'sheet'],
    ['Café Crème #2', 'cafe-creme-2'],
    ['Soil_Test/2026.12', 'soil-test-2026-12'],
    ['温室', 'sheet'],
  ];
  for (const [text, want] of cases) assert.equal(slug(text), want, `slug(${JSON.stringify(text)})`);
  assert.equal(slug('', 'labels'), 'labels');
});

test('wrapLines wraps greedily and lets an over-long word stand alone', () => {
  const cases = [
    ['aa bb cc', 50, ['aa bb', 'cc']],
    ['aa bb cc', 80, ['aa bb cc']],
    ['  aa   bb\ncc ', 50, ['aa bb', 'cc']],
    ['a verylongword b', 50, ['a', 'verylongword', 'b']],
    ['', 50, []],
  ];
  for (const [text, width, want] of cases) assert.deepEqual(wrapLines(mono, text, width), want, JSON.stringify(text));
});

test('clipText keeps what fits and marks the cut with an ellipsis', () => {
  const cases = [
    ['Tomato', 60, 'Tomato'],
    ['Tomato plant', 60, 'Tomat…'],
    ['Big tomato', 50, 'Big…'],
    ['Tomato', 5, '…'],
    ['😀😀😀😀', 30, '😀😀…'],
  ];
  for (const [text, width, want] of cases) {
    const got = clipText(mono, text, width);
    assert.equal(got, want, JSON.stringify(text));
    if (got !== '…') assert.ok(mono.measureText(got).width <= width);
  }
});

test('seriesInk wraps around the eight series colours both ways', () => {
  assert.equal(seriesInk(0), SERIES[0]);
  assert.equal(seriesInk(9), SERIES[1]);
  assert.equal(seriesInk(-1), SERIES[7]);
  assert.equal(seriesInk(-9), SERIES[7]);
});

test('FONT maps weights onto the shipped 400/600/700 faces at twice the point size', () => {
  assert.equal(FONT(8), '400 16px Inter, "Helvetica Neue", Helvetica, Arial, sans-serif');
  assert.equal(FONT(12, 650).split(' ').slice(0, 2).join(' '), '600 24px');
  assert.equal(FONT(10, 900).split(' ')[0], '700');
  assert.equal(FONT(10, 500).split(' ')[0], '400');
});

test('placeRun puts every alignment and baseline at the glyphs\' left edge and baseline', () => {
  const base = { str: 'abc', x: 500, y: 100, px: 20, measured: 60 };
  const cases = [
    [{ align: 'left', baseline: 'alphabetic' }, 500, 100, 60],
    [{ align: 'right', baseline: 'top' }, 440, 116, 60],
    [{ align: 'end', baseline: 'hanging' }, 440, 116, 60],
    [{ align: 'center', baseline: 'middle' }, 470, 106, 60],
    [{ align: 'start', baseline: 'bottom' }, 500, 96, 60],
    [{ align: 'left', baseline: 'ideographic' }, 500, 96, 60],
    [{ align: 'right', baseline: 'alphabetic', maxWidth: 40 }, 460, 100, 40],
    [{ align: 'right', baseline: 'alphabetic', maxWidth: 90 }, 440, 100, 60],
  ];
  for (const [opts, x, y, w] of cases) {
    const run = placeRun({ ...base, ...opts });
    assert.deepEqual([run.x, +run.y.toFixed(6), run.w], [x, y, w], JSON.stringify(opts));
  }
});

function fakeContext() {
  const drawn = [];
  return {
    drawn,
    font: '600 24px Inter',
    textAlign: 'start',
    textBaseline: 'top',
    transform: { a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 },
    getTransform() { return this.transform; },
    measureText: mono.measureText,
    fillText(s, x, y) { drawn.push(['fill', s, x, y]); },
    strokeText(s, x, y) { drawn.push(['stroke', s, x, y]); },
  };
}

test('recordText still draws, and records non-blank texts with the font size', () => {
  const canvas = {};
  const ctx = fakeContext();
  recordText(canvas, ctx);
  recordText(canvas, ctx); // a second call must not record twice
  ctx.fillText('pH 6.5', 108, 200);
  ctx.fillText('   ', 108, 240);
  ctx.font = 'bold Inter';
  ctx.textAlign = 'right';
  ctx.strokeText(42, 1116, 300);
  assert.equal(ctx.drawn.length, 3);
  assert.deepEqual(textRuns(canvas), [
    { str: 'pH 6.5', x: 108, y: 200 + 0.8 * 24, px: 24, w: 60 },
    { str: '42', x: 1096, y: 300 + 0.8 * 12, px: 12, w: 20 },
  ]);
  assert.deepEqual(textRuns({}), []);
});

test('recordText follows a translated and scaled context', () => {
  const canvas = {};
  const ctx = fakeContext();
  ctx.textBaseline = 'alphabetic';
  ctx.transform = { a: 2, b: 0, c: 0, d: 2, e: 100, f: 50 };
  recordText(canvas, ctx);
  ctx.fillText('ab', 10, 20);
  assert.deepEqual(textRuns(canvas), [{ str: 'ab', x: 120, y: 90, px: 48, w: 40 }]);
});

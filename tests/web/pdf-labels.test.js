import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync, mkdtempSync, rmSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import qrcode from 'qrcode-generator';
import { createCanvas } from '@napi-rs/canvas';
import { labelGrid, labelText, qrMatrix, utf8Binary, LABEL_SIZES } from '../../web/assets/lib/pdf-labels.js';
import { labelSheets, pdfFromCanvases, textRuns } from '../../web/assets/lib/pdf.js';

const makeCanvas = (w, h) => createCanvas(w, h);

test('label grid: columns and rows that fit inside the sheet margins', () => {
  const cases = [
    ['small', { cols: 3, rows: 9, perSheet: 27 }],
    ['large', { cols: 2, rows: 4, perSheet: 8 }],
  ];
  for (const [size, want] of cases) {
    const g = labelGrid(size);
    assert.deepEqual({ cols: g.cols, rows: g.rows, perSheet: g.perSheet }, want, size);
    assert.deepEqual(g.slots[0], { x: 72, y: 72 });
    assert.deepEqual(g.slots[1], { x: 72 + g.w + 11.52, y: 72 });
    const last = g.slots[g.slots.length - 1];
    assert.ok(last.x + g.w <= 1224 - 72 + 1e-9 && last.y + g.h <= 1584 - 72 + 1e-9, `${size} stays in the margins`);
  }
});

test('QR text goes in as UTF-8, so non-Latin text survives the encoder', () => {
  assert.equal(utf8Binary('/pheno?plant=ab'), '/pheno?plant=ab');
  assert.equal(utf8Binary('é'), '\xc3\xa9');
  assert.equal(qrMatrix(qrcode, 'x').length, 21, 'a short text uses the smallest version');
  assert.ok(qrMatrix(qrcode, 'x'.repeat(100)).length > 21, 'longer texts pick a larger version');
});

test('label text keeps only the lines that fit: wrapped on large labels, clipped on small', () => {
  const ctx = { font: '', measureText: (s) => ({ width: Array.from(String(s)).length * 10 }) };
  const small = labelText(ctx, LABEL_SIZES.small, false, 'A very long plant code', ['F2 · Tomato line', 'two', 'three', 'four', 'five'], 100);
  assert.deepEqual(small.rows.map((r) => r.text), ['A very lo…', 'F2 · Toma…', 'two', 'three', 'four']);
  const large = labelText(ctx, LABEL_SIZES.large, true, 'T-07', ['Sungold cross keeper line', '', 'Gen F3'], 100);
  assert.deepEqual(large.rows.map((r) => r.text), ['T-07', 'Sungold', 'cross', 'keeper', 'line', 'Gen F3']);
  assert.ok(small.height <= 144 - 2 * 8.64);
});

test('a label sheet prints QR codes that a scanner reads back', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'plenk-labels-'));
  try {
    const plants = ['k3f9a', 'm0x7q', 'zz81b'];
    const labels = plants.map((id, i) => ({
      title: `T-0${i + 1}`,
      lines: ['Tomato line', `F${i + 2}`],
      qr: `/pheno?plant=${id}`,
    }));
    for (const size of ['small', 'large']) {
      const pages = await labelSheets(labels, { size, qrcode, makeCanvas });
      assert.equal(pages.length, 1);
      const titles = textRuns(pages[0].canvas).map((r) => r.str);
      assert.deepEqual(titles.filter((s) => s.startsWith('T-')), ['T-01', 'T-02', 'T-03']);

      const file = join(dir, `labels-${size}.pdf`);
      writeFileSync(file, new Uint8Array(await pdfFromCanvases(pages).arrayBuffer()));
      execFileSync('pdftoppm', ['-r', '150', '-png', file, join(dir, size)]);
      const png = readdirSync(dir).find((f) => f.startsWith(size) && f.endsWith('.png'));
      const out = execFileSync('zbarimg', ['--quiet', '-Sdisable', '-Sqrcode.enable', join(dir, png)], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      const found = out.trim().split('\n').map((l) => l.replace(/^QR-Code:/, '')).sort();
      assert.deepEqual(found, plants.map((id) => `/pheno?plant=${id}`).sort(), size);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('more labels than fit start a new sheet', async () => {
  const labels = Array.from({ length: 9 }, (_, i) => ({ title: `P${i}`, lines: [], qr: `p${i}` }));
  const pages = await labelSheets(labels, { size: 'large', qrcode, makeCanvas });
  assert.equal(pages.length, 2);
  assert.deepEqual(textRuns(pages[1].canvas).map((r) => r.str), ['P8']);
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createCanvas } from '@napi-rs/canvas';
import { pdfFromCanvases, downloadBlob, bytesToBase64, newPage, footer, textRuns, FOOTER_TEXT } from '../../web/assets/lib/pdf.js';

const makeCanvas = (w, h) => createCanvas(w, h);

test('bytes survive the base64 trip to the desktop host unchanged', () => {
  const all = Uint8Array.from({ length: 256 * 3 + 1 }, (_, i) => (i * 7) % 256);
  assert.deepEqual(new Uint8Array(Buffer.from(bytesToBase64(all), 'base64')), all);
  assert.equal(bytesToBase64(new Uint8Array(0)), '');
});

test('inside the desktop host a download goes to save_download as base64', async () => {
  const calls = [];
  globalThis.window = { __TROVEL__: { core: { invoke: async (cmd, args) => { calls.push([cmd, args]); return '/home/u/Downloads/r.pdf'; } } } };
  try {
    const bytes = Uint8Array.from([0x25, 0x50, 0x44, 0x46, 0x00, 0xff, 0x80, 0x0a]);
    const saved = await downloadBlob(new Blob([bytes], { type: 'application/pdf' }), 'soil-report.pdf');
    assert.equal(saved, '/home/u/Downloads/r.pdf');
    assert.equal(calls.length, 1);
    const [cmd, args] = calls[0];
    assert.equal(cmd, 'save_download');
    assert.deepEqual(Object.keys(args).sort(), ['base64', 'contents', 'name']);
    assert.equal(args.name, 'soil-report.pdf');
    assert.equal(args.base64, true);
    assert.deepEqual(new Uint8Array(Buffer.from(args.contents, 'base64')), bytes);
  } finally {
    delete globalThis.window;
  }
});

test('a drawn page becomes a Letter PDF with its JPEG and its footer texts', async () => {
  const page = newPage(makeCanvas);
  assert.deepEqual([page.canvas.width, page.canvas.height, page.y], [1224, 1584, 108]);
  footer(page, 2, 5);
  const runs = textRuns(page.canvas);
  assert.deepEqual(runs.map((r) => r.str), [FOOTER_TEXT, '2 / 5']);
  assert.equal(runs[0].x, 108);
  assert.ok(Math.abs(runs[1].x + runs[1].w - 1116) < 1e-6, 'page number ends at the right margin');
  assert.ok(Math.abs(runs[0].y - (1516 + 0.8 * 16)) < 1e-6, 'baseline below the top-aligned draw point');

  const blob = pdfFromCanvases([page]);
  assert.equal(blob.type, 'application/pdf');
  const text = Buffer.from(await blob.arrayBuffer()).toString('latin1');
  assert.match(text, /\/Width 1224 \/Height 1584 \/ColorSpace \/DeviceRGB \/BitsPerComponent 8 \/Filter \/DCTDecode/);
  const jpeg = /\/DCTDecode \/Length (\d+) >>\nstream\n/.exec(text);
  const start = jpeg.index + jpeg[0].length;
  assert.equal(text.slice(start, start + 2), '\xff\xd8', 'image stream holds the JPEG');
  assert.equal(text.slice(start + Number(jpeg[1]) - 2, start + Number(jpeg[1])), '\xff\xd9');
});

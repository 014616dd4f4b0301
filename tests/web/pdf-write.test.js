import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import {
  buildPdf, contentStream, winAnsiHex, pdfLiteral, runScale, objectNumbers,
} from '../../web/assets/lib/pdf-write.js';
import { recordText, textRuns, FONT } from '../../web/assets/lib/pdf-draw.js';

const JPEG = new Uint8Array(readFileSync(new URL('./fixtures/pdf/page.jpg', import.meta.url)));
const ascii = (bytes) => Buffer.from(bytes).toString('latin1');

test('WinAnsi text: Latin-1 and the common typographic marks pass, the rest becomes "?"', () => {
  const cases = [
    ['AZ az', '<415A20617A>'],
    ['µS/cm', '<B5532F636D>'],
    ['≥6', '<3F36>'],
    ['€…‘’“”•–—™', '<80859192939495969799>'],
    ['\u00a0é÷ÿ', '<A0E9F7FF>'],
    ['\t😀Ā', '<3F3F3F>'],
  ];
  for (const [str, want] of cases) assert.equal(winAnsiHex(str), want, str);
});

test('field names and labels keep only printable ASCII, with \\ ( ) escaped', () => {
  const cases = [
    ['notes', 'notes'],
    ['a(b)c\\d', 'a\\(b\\)c\\\\d'],
    ['pH ≥ 6\n', 'pH   6 '],
    [undefined, ''],
  ];
  for (const [str, want] of cases) assert.equal(pdfLiteral(str), want);
});

test('horizontal scaling stretches the rough Helvetica width to the drawn width, within 20–300', () => {
  const cases = [
    [[4, 10, 20], 100], // 4 chars × 10 pt × 0.5 = 20 pt estimate, drawn 20 pt
    [[4, 10, 30], 150],
    [[4, 10, 1], 20],
    [[1, 10, 100], 300],
    [[0, 10, 30], 100],
    [[3, 0, 30], 100],
  ];
  for (const [args, want] of cases) assert.equal(runScale(...args), want, String(args));
});

test('content stream: image over the page, then each run at its place in points', () => {
  assert.equal(contentStream([]), 'q 612 0 0 792 0 0 cm /Im0 Do Q');
  const s = contentStream([{ str: 'Hi', x: 217, y: 301, px: 24, w: 25 }]);
  assert.equal(s, 'q 612 0 0 792 0 0 cm /Im0 Do Q BT 3 Tr /Ft 12 Tf 104.17 Tz 1 0 0 1 108.5 641.5 Tm <4869> Tj ET');
});

test('object numbering with and without fields', () => {
  const cases = [
    [[1, 0], { textFont: 6, count: 6, formFont: null }],
    [[2, 0], { textFont: 9, count: 9, formFont: null }],
    [[2, 2], { textFont: 12, count: 12, formFont: 9 }],
  ];
  for (const [[n, f], want] of cases) {
    const num = objectNumbers(n, f);
    assert.deepEqual({ textFont: num.textFont, count: num.count, formFont: num.formFont }, want);
  }
  const num = objectNumbers(2, 2);
  assert.deepEqual([num.page(1), num.contents(1), num.image(1), num.field(0), num.field(1)], [6, 7, 8, 10, 11]);
});

test('a report without fields has no AcroForm and its text font is object 3 + 3n', () => {
  const text = ascii(buildPdf([{ jpeg: JPEG, width: 17, height: 22, runs: [] }]));
  assert.ok(text.startsWith('%PDF-1.4\n'));
  assert.ok(!text.includes('/AcroForm'));
  assert.match(text, /\/Font << \/Ft 6 0 R >>/);
  assert.match(text, /\n6 0 obj\n<< \/Type \/Font \/Subtype \/Type1 \/BaseFont \/Helvetica \/Encoding \/WinAnsiEncoding >>/);
  assert.ok(!text.includes('BT 3 Tr'), 'no text object on a page without text');
});

test('the cross-reference table points at every object', () => {
  const bytes = buildPdf(
    [{ jpeg: JPEG, width: 17, height: 22, runs: [{ str: 'x', x: 0, y: 0, px: 20, w: 10 }] }],
    [{ name: 'a', page: 0, x: 0, y: 0, w: 10, h: 10 }],
  );
  const text = ascii(bytes);
  const start = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)[1]);
  assert.ok(text.startsWith('xref\n0 9\n0000000000 65535 f \n', start));
  const entries = text.slice(start).split('\n').slice(3, 11);
  entries.forEach((line, i) => {
    assert.match(line, /^\d{10} 00000 n $/);
    assert.ok(text.startsWith(`${i + 1} 0 obj\n`, Number(line.slice(0, 10))), `object ${i + 1}`);
  });
  assert.match(text, /trailer\n<< \/Size 9 \/Root 1 0 R >>/);
});

test('a field on a page the report does not have is refused', () => {
  assert.throws(() => buildPdf([{ jpeg: JPEG, width: 17, height: 22 }], [{ name: 'x', page: 1, x: 0, y: 0, w: 1, h: 1 }]), RangeError);
  assert.throws(() => buildPdf([]), RangeError);
});

// A two-page report drawn through the recording context, checked by real PDF tools.
function twoPageReport() {
  const mono = (font) => Number(/(\d+)px/.exec(font)[1]) * 0.55;
  const pages = [0, 1].map(() => {
    const canvas = {};
    const ctx = {
      font: FONT(10), textAlign: 'left', textBaseline: 'top',
      measureText(s) { return { width: Array.from(String(s)).length * mono(this.font) }; },
      fillText() {},
      strokeText() {},
    };
    recordText(canvas, ctx);
    return { canvas, ctx };
  });
  const [a, b] = pages;
  a.ctx.font = FONT(18, 700);
  a.ctx.fillText('Soil test report', 108, 108);
  a.ctx.font = FONT(10);
  a.ctx.textAlign = 'right';
  a.ctx.fillText('Conductivity 1.2 µS/cm', 1116, 300);
  a.ctx.textAlign = 'left';
  a.ctx.fillText('Target pH ≥ 6.5', 108, 400);
  b.ctx.fillText('Second page notes', 108, 108);
  return {
    pages: pages.map(({ canvas }) => ({ jpeg: JPEG, width: 17, height: 22, runs: textRuns(canvas) })),
    fields: [
      { name: 'grower', label: 'Grower (name)', page: 0, x: 108, y: 500, w: 600, h: 40 },
      { name: 'notes', page: 1, x: 108, y: 200, w: 1008, h: 300, size: 12, multiline: true },
    ],
    rightRun: textRuns(a.canvas)[1],
  };
}

test('a two-page report with a right-aligned text and two fields passes real PDF tools', () => {
  const dir = mkdtempSync(join(tmpdir(), 'plenk-pdf-'));
  try {
    const { pages, fields, rightRun } = twoPageReport();
    const file = join(dir, 'report.pdf');
    writeFileSync(file, buildPdf(pages, fields));

    const check = spawnSync('qpdf', ['--check', file], { encoding: 'utf8' });
    assert.equal(check.status, 0, check.stdout + check.stderr);
    assert.match(check.stdout, /No syntax or stream encoding errors found/);

    const text = execFileSync('pdftotext', ['-enc', 'UTF-8', file, '-'], { encoding: 'utf8' });
    for (const want of ['Soil test report', 'Conductivity 1.2 µS/cm', 'Target pH ? 6.5', 'Second page notes']) {
      assert.ok(text.includes(want), `pdftotext lacks ${JSON.stringify(want)}:\n${text}`);
    }
    const [p1, p2] = text.split('\f');
    assert.ok(p1.includes('Soil test report') && p2.includes('Second page notes'), 'texts on their own pages');

    // The right-aligned text starts where its glyphs start, not at the alignment point.
    const bbox = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', file, '-'], { encoding: 'utf8' });
    const word = /<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>Conductivity</.exec(bbox);
    assert.ok(word, bbox);
    assert.ok(Math.abs(Number(word[1]) - rightRun.x / 2) < 1, `left edge ${word[1]} vs ${rightRun.x / 2}`);

    const json = JSON.parse(execFileSync('qpdf', ['--json', '--json-key=acroform', file], { encoding: 'utf8' }));
    const got = json.acroform.fields.map((fd) => ({
      name: fd.fullname, tip: fd.alternativename, type: fd.fieldtype, page: fd.pageposfrom1,
      flags: fd.fieldflags,
    }));
    assert.deepEqual(got, [
      { name: 'grower', tip: 'Grower (name)', type: '/Tx', page: 1, flags: 0 },
      { name: 'notes', tip: 'notes', type: '/Tx', page: 2, flags: 4096 },
    ]);
    assert.equal(json.acroform.hasacroform, true);
    assert.equal(json.acroform.needappearances, true);

    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    assert.match(info, /Pages:\s+2/);
    assert.match(info, /Page size:\s+612 x 792 pts \(letter\)/);
    assert.match(info, /Form:\s+AcroForm/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

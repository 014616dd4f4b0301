// The label reader on real PDFs: the tests write small label files and read them with the same
// PDF library the page uses (its Node build).
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { FIXTURES } from './fixtures/labels/labels.js';
import { readLabelFile, checkLabelFile, LABEL_MESSAGES, MAX_BYTES } from '../../web/assets/tools/fertilizers/label-pdf.js';

// Node 20 lacks this; the browsers the program runs in have it.
Promise.withResolvers ??= function withResolvers() {
  let resolve;
  let reject;
  const promise = new Promise((a, b) => { resolve = a; reject = b; });
  return { promise, resolve, reject };
};

let pdfjs;
before(async () => {
  pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
});

const fileOf = (bytes, name = 'label.pdf', type = 'application/pdf') =>
  ({ name, type, size: bytes.length, arrayBuffer: async () => bytes.slice().buffer });

describe('label PDFs', () => {
  test('a clear Guaranteed Analysis block fills grade, forms and elements', async () => {
    const read = await readLabelFile(pdfjs, fileOf(FIXTURES.clear(), 'tomato_feed.pdf'));
    assert.equal(read.ok, true, read.message);
    const [label] = read.labels;
    assert.equal(label.name, 'Tomato Feed 4-18-38');
    assert.equal(label.npk, '4-18-38');
    assert.deepEqual([label.nh4, label.no3, label.urea], [0.5, 3.5, null]);
    assert.equal(label.micros.Mg, 1.206);
    assert.equal(label.micros.B, 0.2);
    assert.equal(label.micros.Fe, 0.4);
    assert.equal(label.micros.Ca, null);
    assert.ok(label.notes.includes('Converted magnesium from the oxide the label lists to the element.'));
  });

  test('two different Mg values leave Mg unclear', async () => {
    const read = await readLabelFile(pdfjs, fileOf(FIXTURES.conflictingMg()));
    assert.equal(read.ok, true, read.message);
    assert.deepEqual(read.labels[0].unclear, ['Mg']);
    assert.equal(read.labels[0].micros.Mg, null);
    assert.equal(read.labels[0].npk, '0-5-5');
  });

  test('the same label on three pages is one product', async () => {
    const read = await readLabelFile(pdfjs, fileOf(FIXTURES.threeSame()));
    assert.equal(read.ok, true, read.message);
    assert.deepEqual(read.labels.map((l) => [l.name, l.micros.Mg, l.micros.S]), [['Epsom Salt 0-0-0', 9.8, 13]]);
  });

  const refused = [
    ['a safety data sheet', () => fileOf(FIXTURES.sds()), 'sds'],
    ['a PDF with no text', () => fileOf(FIXTURES.noText()), 'scanned'],
    ['a password-protected PDF', () => fileOf(FIXTURES.encrypted()), 'unreadable'],
    ['a damaged PDF', () => fileOf(new Uint8Array(Buffer.from('%PDF-1.4\n1 0 obj << /Type /Cat'))), 'unreadable'],
    ['a photo', () => fileOf(new Uint8Array([0xff, 0xd8, 0xff]), 'label.jpg', 'image/jpeg'), 'not-pdf'],
  ];
  for (const [what, file, reason] of refused) {
    test(`${what} is refused with its message and no labels`, async () => {
      const read = await readLabelFile(pdfjs, file());
      assert.equal(read.ok, false);
      assert.equal(read.reason, reason);
      assert.equal(read.message, LABEL_MESSAGES[reason]);
      assert.equal(read.labels, undefined);
    });
  }

  test('a file over 25 MB is refused before it is read', async () => {
    let read = false;
    const big = { name: 'catalogue.PDF', type: '', size: MAX_BYTES + 1, arrayBuffer: async () => { read = true; return new ArrayBuffer(0); } };
    const result = await readLabelFile(pdfjs, big);
    assert.equal(result.reason, 'too-big');
    assert.equal(read, false);
  });

  test('PDF by type or by name, any case', () => {
    assert.equal(checkLabelFile({ name: 'x.PDF', type: '', size: 10 }), null);
    assert.equal(checkLabelFile({ name: 'x', type: 'application/pdf', size: MAX_BYTES }), null);
    assert.equal(checkLabelFile({ name: 'x.docx', type: 'application/msword', size: 10 }), 'not-pdf');
  });
});

// What a report costs to write: JPEG encoding of the drawn pages (the canvas's work) against
// the PDF assembly around them, and the size of the file per page.
// Run: node bench/pdf.bench.js   Prints milliseconds and kilobytes; it never fails on a time.

import { createCanvas } from '@napi-rs/canvas';
import qrcode from 'qrcode-generator';
import { newPage, footer, FONT, INK, pdfFromCanvases, labelSheets } from '../web/assets/lib/pdf.js';
import { buildPdf } from '../web/assets/lib/pdf-write.js';

const makeCanvas = (w, h) => createCanvas(w, h);

function reportPage(n, count) {
  const page = newPage(makeCanvas);
  const { ctx } = page;
  ctx.fillStyle = INK;
  for (let row = 0; row < 60; row++) {
    ctx.font = FONT(row % 10 ? 10 : 14, row % 10 ? 400 : 700);
    ctx.fillText(`Row ${row}: calcium nitrate 12.5 kg, pH 6.2, EC 1.8 mS/cm`, 108, 120 + row * 22);
    ctx.textAlign = 'right';
    ctx.fillText(`${(row * 3.7).toFixed(1)} ppm`, 1116, 120 + row * 22);
    ctx.textAlign = 'left';
  }
  footer(page, n, count);
  return page;
}

function time(label, runs, body) {
  body();
  const start = process.hrtime.bigint();
  let out;
  for (let i = 0; i < runs; i++) out = body();
  const ms = Number(process.hrtime.bigint() - start) / 1e6 / runs;
  console.log(`${label.padEnd(40)} ${ms.toFixed(1).padStart(8)} ms`);
  return out;
}

const pages = Array.from({ length: 10 }, (_, i) => reportPage(i + 1, 10));
const blob = time('10-page report, canvases → PDF', 3, () => pdfFromCanvases(pages));
console.log(`${'  file size'.padEnd(40)} ${(blob.size / 1024).toFixed(0).padStart(8)} KB`);

const jpeg = new Uint8Array(Buffer.from(pages[0].canvas.toDataURL('image/jpeg', 0.92).split(',')[1], 'base64'));
const data = Array.from({ length: 10 }, () => ({ jpeg, width: 1224, height: 1584, runs: [] }));
time('10-page assembly alone (no JPEG encoding)', 50, () => buildPdf(data));

const labels = Array.from({ length: 27 }, (_, i) => ({ title: `T-${i}`, lines: ['Tomato line', 'F3'], qr: `/pheno?plant=p${i}` }));
const sheets = [];
const t0 = process.hrtime.bigint();
sheets.push(...(await labelSheets(labels, { size: 'small', qrcode, makeCanvas })));
console.log(`${'27 small labels drawn (one sheet)'.padEnd(40)} ${(Number(process.hrtime.bigint() - t0) / 1e6).toFixed(1).padStart(8)} ms`);

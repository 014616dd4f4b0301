// PDF 1.4 assembly for report pages: each page is one full-page JPEG under an invisible text
// layer (so the report can be searched and copied), optionally with fillable text fields.
// Pure: plain data in, bytes out; no canvas, no DOM.
//
// page  = { jpeg: Uint8Array, width, height, runs: [{ str, x, y, px, w }] }   (canvas pixels)
// field = { name, label?, page, x, y, w, h, size?, multiline? }               (canvas pixels)

const PT_H = 792;
const PX_PER_PT = 2;

// Windows-1252 codes for the characters outside Latin-1 that reports actually print.
const WIN_ANSI_EXTRA = new Map([
  ['€', 128], ['…', 133], ['‘', 145], ['’', 146], ['“', 147], ['”', 148],
  ['•', 149], ['–', 150], ['—', 151], ['™', 153],
]);

/** Single-byte WinAnsi code of one character; "?" for anything the text font cannot show. */
export function winAnsiCode(ch) {
  const c = ch.codePointAt(0);
  if ((c >= 32 && c <= 126) || (c >= 160 && c <= 255)) return c;
  return WIN_ANSI_EXTRA.get(ch) ?? 63;
}

/** A text as a PDF hex string of WinAnsi bytes, e.g. "<4869>". */
export function winAnsiHex(str) {
  let hex = '';
  for (const ch of String(str)) hex += winAnsiCode(ch).toString(16).padStart(2, '0').toUpperCase();
  return `<${hex}>`;
}

/** Two-decimal number as PDF writes it: no exponent, no "-0", no trailing zeros. */
export function pdfNum(v) {
  const r = Math.round(Number(v) * 100) / 100;
  if (!Number.isFinite(r) || r === 0) return '0';
  return String(r);
}

/** A field name or tooltip as a PDF literal string body: printable ASCII only, escaped. */
export function pdfLiteral(str) {
  let out = '';
  for (const ch of String(str ?? '')) {
    const c = ch.codePointAt(0);
    const safe = c >= 32 && c <= 126 ? ch : ' ';
    out += safe === '\\' || safe === '(' || safe === ')' ? `\\${safe}` : safe;
  }
  return out;
}

/** Horizontal scaling (Tz, percent) that stretches Helvetica's rough width to the drawn width. */
export function runScale(chars, size, drawnPt) {
  const a = chars * size * 0.5;
  if (a === 0) return 100;
  return Math.min(300, Math.max(20, (100 * drawnPt) / a));
}

/** The page's content stream: the image over the whole page, then the invisible text runs. */
export function contentStream(runs) {
  let s = `q ${612} 0 0 ${PT_H} 0 0 cm /Im0 Do Q`;
  if (runs && runs.length) {
    s += ' BT 3 Tr';
    for (const run of runs) {
      const size = run.px / PX_PER_PT;
      const chars = Array.from(String(run.str)).length;
      const scale = runScale(chars, size, run.w / PX_PER_PT);
      s += ` /Ft ${pdfNum(size)} Tf ${pdfNum(scale)} Tz 1 0 0 1 ${pdfNum(run.x / PX_PER_PT)} ${pdfNum(PT_H - run.y / PX_PER_PT)} Tm ${winAnsiHex(run.str)} Tj`;
    }
    s += ' ET';
  }
  return s;
}

function ascii(str) {
  const out = new Uint8Array(str.length);
  for (let i = 0; i < str.length; i++) out[i] = str.charCodeAt(i) & 0xff;
  return out;
}

const FONT_DICT = '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>';

function fieldDict(field, pageRef) {
  const x = Number(field.x) || 0;
  const y = Number(field.y) || 0;
  const w = Number(field.w) || 0;
  const h = Number(field.h) || 0;
  const rect = [x / 2, PT_H - (y + h) / 2, (x + w) / 2, PT_H - y / 2].map(pdfNum).join(' ');
  const size = field.size == null ? 10 : Number(field.size);
  const name = pdfLiteral(field.name);
  const label = pdfLiteral(field.label == null ? field.name : field.label);
  return `<< /Type /Annot /Subtype /Widget /FT /Tx /T (${name}) /TU (${label}) /Rect [${rect}]` +
    ` /F 4 /Ff ${field.multiline ? 4096 : 0} /P ${pageRef} 0 R` +
    ` /DA (/Helv ${pdfNum(size)} Tf 0.14 0.11 0.08 rg) /Q 0 /V () /BS << /W 0 /S /S >> >>`;
}

/**
 * Object numbers: 1 catalog, 2 page tree, then per page i: 3+3i page, 4+3i contents, 5+3i image.
 * With fields, 3+3n is the form font, 4+3n+k field k and 4+3n+f the text font; without, the
 * text font is 3+3n.
 */
export function objectNumbers(pageCount, fieldCount) {
  const n = pageCount;
  const f = fieldCount;
  return {
    page: (i) => 3 + 3 * i,
    contents: (i) => 4 + 3 * i,
    image: (i) => 5 + 3 * i,
    formFont: f ? 3 + 3 * n : null,
    field: (k) => 4 + 3 * n + k,
    textFont: f ? 4 + 3 * n + f : 3 + 3 * n,
    count: f ? 4 + 3 * n + f : 3 + 3 * n,
  };
}

/** Assembles the PDF file's bytes. */
export function buildPdf(pages, fields = []) {
  if (!Array.isArray(pages) || pages.length === 0) throw new RangeError('A report needs at least one page.');
  const n = pages.length;
  const f = fields.length;
  const num = objectNumbers(n, f);
  fields.forEach((fd, k) => {
    if (!Number.isInteger(fd.page) || fd.page < 0 || fd.page >= n) {
      throw new RangeError(`Field ${k} ("${fd.name}") is on page ${fd.page}, but the report has ${n} pages.`);
    }
  });

  // objects[num] = { dict, stream? }
  const objects = new Array(num.count + 1);
  const fieldRefs = fields.map((_, k) => `${num.field(k)} 0 R`).join(' ');
  objects[1] = {
    dict: f
      ? `<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [${fieldRefs}] /NeedAppearances true` +
        ` /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv ${num.formFont} 0 R >> >> >> >>`
      : '<< /Type /Catalog /Pages 2 0 R >>',
  };
  const kids = pages.map((_, i) => `${num.page(i)} 0 R`).join(' ');
  objects[2] = { dict: `<< /Type /Pages /Count ${n} /Kids [${kids}] >>` };

  pages.forEach((page, i) => {
    const annots = [];
    fields.forEach((fd, k) => { if (fd.page === i) annots.push(`${num.field(k)} 0 R`); });
    objects[num.page(i)] = {
      dict: `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]` +
        ` /Resources << /XObject << /Im0 ${num.image(i)} 0 R >> /Font << /Ft ${num.textFont} 0 R >> >>` +
        ` /Contents ${num.contents(i)} 0 R${annots.length ? ` /Annots [${annots.join(' ')}]` : ''} >>`,
    };
    const content = ascii(contentStream(page.runs || []));
    objects[num.contents(i)] = { dict: `<< /Length ${content.length} >>`, stream: content };
    const jpeg = page.jpeg instanceof Uint8Array ? page.jpeg : new Uint8Array(page.jpeg);
    objects[num.image(i)] = {
      dict: `<< /Type /XObject /Subtype /Image /Width ${page.width} /Height ${page.height}` +
        ` /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${jpeg.length} >>`,
      stream: jpeg,
    };
  });
  if (f) objects[num.formFont] = { dict: FONT_DICT };
  fields.forEach((fd, k) => { objects[num.field(k)] = { dict: fieldDict(fd, num.page(fd.page)) }; });
  objects[num.textFont] = { dict: FONT_DICT };

  const chunks = [];
  let length = 0;
  const push = (bytes) => { chunks.push(bytes); length += bytes.length; };
  // The second line marks the file as binary for tools that sniff it.
  push(ascii('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n'));
  const offsets = [];
  for (let i = 1; i <= num.count; i++) {
    offsets[i] = length;
    const o = objects[i];
    push(ascii(`${i} 0 obj\n${o.dict}\n`));
    if (o.stream) {
      push(ascii('stream\n'));
      push(o.stream);
      push(ascii('\nendstream\n'));
    }
    push(ascii('endobj\n'));
  }
  const xref = length;
  let table = `xref\n0 ${num.count + 1}\n0000000000 65535 f \n`;
  for (let i = 1; i <= num.count; i++) table += `${String(offsets[i]).padStart(10, '0')} 00000 n \n`;
  table += `trailer\n<< /Size ${num.count + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  push(ascii(table));

  const out = new Uint8Array(length);
  let at = 0;
  for (const c of chunks) { out.set(c, at); at += c.length; }
  return out;
}

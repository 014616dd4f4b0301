// Reading a label PDF chosen on the device: the file checks, text extraction through the PDF
// library (handed in, so Node tests use the same code), then the pure label reader. The file
// never leaves the device: the library gets the bytes, not a URL.
import { layoutPage } from './label-layout.js';
import { readLabels } from './label-parse.js';

export const MAX_BYTES = 26214400;
export const MAX_PAGES = 20;

export const LABEL_MESSAGES = Object.freeze({
  'not-pdf': "Couldn't read this label. Please upload it in .pdf format; a photo, screenshot or Word file won't work.",
  'too-big': "Couldn't read this label: the file is over 25 MB. Try the single-product label rather than a catalogue.",
  unreadable: "Couldn't read this label. The PDF wouldn't open; it may be damaged or password protected. Try downloading it again.",
  scanned: "Couldn't read this label: it's a scanned picture, with no text inside to read. Download the text version from the maker's website and upload that PDF instead.",
  sds: "That's the safety data sheet, not the label. The label is the one with the Guaranteed Analysis; use that PDF instead.",
  none: "Couldn't find a Guaranteed Analysis or an N-P-K in that PDF. Check it's the product's label and try again.",
  failed: "Couldn't read this label. Please upload it in .pdf format.",
});

/** Why a chosen file cannot be read ('not-pdf', 'too-big'), or null when it may be. */
export function checkLabelFile(file) {
  const isPdf = file?.type === 'application/pdf' || /\.pdf$/i.test(String(file?.name || ''));
  if (!isPdf) return 'not-pdf';
  if (Number(file.size) > MAX_BYTES) return 'too-big';
  return null;
}

/** A text item of the PDF library as the layout wants it. */
export function toItem(item) {
  const t = item.transform || [1, 0, 0, 1, 0, 0];
  return { str: item.str, x: t[4], y: t[5], width: Number(item.width) || 0, size: Math.abs(t[3]) || Number(item.height) || 0 };
}

class ReadError extends Error {
  constructor(reason) {
    super(reason);
    this.reason = reason;
  }
}

/**
 * Open the bytes with the PDF library and lay out the text of at most the first 20 pages.
 * @returns {Promise<{title: string, pages: Array}>}
 */
export async function extractText(pdfjs, bytes) {
  let pdf;
  const task = pdfjs.getDocument({
    data: bytes,
    isEvalSupported: false,
    disableFontFace: true,
    disableAutoFetch: true,
    disableStream: true,
    useSystemFonts: false,
    enableXfa: false,
    verbosity: 0,
  });
  try {
    pdf = await task.promise;
  } catch {
    task.destroy();
    throw new ReadError('unreadable');
  }
  try {
    let title = '';
    try {
      const meta = await pdf.getMetadata();
      title = String(meta?.info?.Title || '');
    } catch {
      // a title is a nicety
    }
    const pages = [];
    const count = Math.min(pdf.numPages, MAX_PAGES);
    for (let n = 1; n <= count; n++) {
      const page = await pdf.getPage(n);
      const content = await page.getTextContent();
      pages.push({ lines: layoutPage(content.items.filter((it) => typeof it.str === 'string').map(toItem)) });
      page.cleanup();
    }
    return { title, pages };
  } finally {
    task.destroy();
  }
}

/**
 * Read the labels in a chosen file.
 * @param {object} pdfjs  the PDF library module
 * @param {{name: string, type?: string, size: number, arrayBuffer: () => Promise<ArrayBuffer>}} file
 * @returns {Promise<{ok: true, labels: object[]} | {ok: false, reason: string, message: string}>}
 */
export async function readLabelFile(pdfjs, file) {
  const refused = checkLabelFile(file);
  if (refused) return { ok: false, reason: refused, message: LABEL_MESSAGES[refused] };
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const doc = await extractText(pdfjs, bytes);
    const read = readLabels({ ...doc, fileName: file.name });
    return read.ok ? read : { ...read, message: LABEL_MESSAGES[read.reason] };
  } catch (err) {
    const reason = err instanceof ReadError ? err.reason : 'failed';
    if (reason === 'failed') console.warn('Label reading failed', err);
    return { ok: false, reason, message: LABEL_MESSAGES[reason] };
  }
}

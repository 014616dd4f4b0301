// PDF report writer: canvases in, a PDF file out, and the way it reaches the user's disk.
// The drawing kit lives in pdf-draw.js, the byte assembly in pdf-write.js and label sheets in
// pdf-labels.js; this module is what reports import.

import { textRuns, FONT } from './pdf-draw.js';
import { buildPdf } from './pdf-write.js';

export * from './pdf-draw.js';
export { buildPdf } from './pdf-write.js';
export { labelSheets, labelGrid, LABEL_SIZES } from './pdf-labels.js';

export const JPEG_QUALITY = 0.92;

function dataUrlBytes(url) {
  const b64 = url.slice(url.indexOf(',') + 1);
  const bin = atob(b64);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

function pageData(item) {
  const canvas = item && item.canvas ? item.canvas : item;
  return {
    jpeg: dataUrlBytes(canvas.toDataURL('image/jpeg', JPEG_QUALITY)),
    width: canvas.width,
    height: canvas.height,
    runs: textRuns(canvas),
  };
}

/**
 * The PDF of the given pages (canvases, or the page objects newPage returns) with optional
 * fillable text fields, as a Blob of type application/pdf.
 */
export function pdfFromCanvases(canvases, fields = []) {
  const bytes = buildPdf(canvases.map(pageData), fields || []);
  return new Blob([bytes], { type: 'application/pdf' });
}

/** Base64 of bytes, in chunks so large files do not overflow the argument list. */
export function bytesToBase64(bytes) {
  let bin = '';
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) {
    bin += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK));
  }
  return btoa(bin);
}

function hostInvoke() {
  const bridge = typeof window !== 'undefined' ? window.__TROVEL__ : undefined;
  return bridge && bridge.core && typeof bridge.core.invoke === 'function' ? bridge.core.invoke : null;
}

/**
 * Saves a file under a name. Inside the desktop program it goes into the Downloads folder and
 * resolves to the saved path; in a plain browser it becomes an ordinary download.
 */
export async function downloadBlob(file, name) {
  const invoke = hostInvoke();
  if (invoke) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    return invoke('save_download', { name, contents: bytesToBase64(bytes), base64: true });
  }
  const url = URL.createObjectURL(file);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.rel = 'noopener';
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  // The download has taken its copy by the time the page gets control back, give or take.
  setTimeout(() => URL.revokeObjectURL(url), 30000);
  return name;
}

/**
 * Waits for the report faces (Inter 400, 600, 700) so canvases draw with them rather than a
 * fallback: a canvas does not wait for a web font the page has not used yet.
 */
export function loadFonts() {
  if (typeof document === 'undefined' || !document.fonts || !document.fonts.load) return Promise.resolve();
  return Promise.all([400, 600, 700].map((w) => document.fonts.load(FONT(10, w), 'Aa0µ')))
    .then(() => undefined, () => undefined);
}

let logoPromise = null;

/** The logo image for report headers, loaded once; null when it cannot be loaded. */
export function loadLogo() {
  if (!logoPromise) {
    logoPromise = new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = () => resolve(null);
      img.src = 'img/logo.png';
    });
  }
  return logoPromise;
}

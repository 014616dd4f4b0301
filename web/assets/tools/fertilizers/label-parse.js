// Reads fertilizer labels from the text of a PDF (pages of lines of segments, as label-layout
// makes them): finds the Guaranteed Analysis block, names each percent figure, converts oxides
// the grade does not keep, finds the printed grade and a product name. Pure; no PDF library.
import { OTHER_NUTRIENTS } from './model.js';

export const SCANNED_BELOW = 200;
export const BLOCK_LINES = 45;
const NAME_AFTER_MAX = 28;

export const NUTRIENT_WORDS = Object.freeze({
  N: 'nitrogen', P: 'phosphate', K: 'potash', Mg: 'magnesium', Ca: 'calcium', S: 'sulfur', B: 'boron',
  Cu: 'copper', Fe: 'iron', Mn: 'manganese', Mo: 'molybdenum', Zn: 'zinc', Si: 'silicon', Cl: 'chlorine',
  Na: 'sodium', nh4: 'ammoniacal N', urea: 'urea N', no3: 'nitrate N', orgN: 'organic N',
});

const N_FORMS = ['nh4', 'no3', 'urea', 'orgN'];

// Names in the order they are tried; N forms first so that "nitrogen" can be set aside.
const FORM_NAMES = [
  ['nh4', ['ammoniacal', 'ammonical', 'ammonium nitrogen']],
  ['no3', ['nitrate']],
  ['urea', ['urea']],
  ['orgN', ['water insoluble', 'other water soluble', 'slowly available', 'slow release nitrogen']],
];
const ELEMENT_NAMES = [
  ['N', ['nitrogen']],
  ['P', ['phosph', 'p2o5', '(p o)', '(p 2']],
  ['K', ['potash', 'k2o', '(k o)', '(k 2', 'potassium']],
  ['Mg', ['magnesium', '(mg)', 'mgo']],
  ['Ca', ['calcium', '(ca)', 'cao']],
  ['S', ['sulfur', 'sulphur', '(s)', 'so3']],
  ['B', ['boron', '(b)']],
  ['Cu', ['copper', '(cu)']],
  ['Fe', ['iron', '(fe)']],
  ['Mn', ['manganese', '(mn)']],
  ['Mo', ['molybd', '(mo)']],
  ['Zn', ['zinc', '(zn)']],
  ['Si', ['silic', '(si)']],
  ['Cl', ['chlorine', 'chloride', '(cl)']],
  ['Na', ['sodium', '(na)']],
  ['untracked', ['cobalt', '(co)', 'nickel', '(ni)']],
  ['other', ['humic', 'organic matter', 'seaweed', 'kelp', 'carbon']],
];

// Oxides whose element the form wants; P₂O₅ and K₂O stay as printed.
const OXIDES = [
  ['Mg', /mgo|magnesium oxide/, 0.603],
  ['Ca', /cao/, 0.7147],
  ['S', /so3|sulfur trioxide/, 0.4005],
  ['Si', /sio2|silica|silicon dioxide/, 0.4674],
  ['Na', /na2o/, 0.7419],
];

const JOINING = /\b(and|with|plus|to|in|of|for)\b/;
const SUBSCRIPTS = { '₀': '0', '₁': '1', '₂': '2', '₃': '3', '₄': '4', '₅': '5', '₆': '6', '₇': '7', '₈': '8', '₉': '9' };

/** Lower-cased text with subscripts made plain and split oxide formulas joined. */
export function namingText(text) {
  return String(text)
    .toLowerCase()
    .replace(/[₀-₉]/g, (c) => SUBSCRIPTS[c])
    .replace(/\bp ?2 ?[0o] ?5/g, 'p2o5')
    .replace(/\bk ?2 ?[0o](?![\d.])/g, 'k2o');
}

function occurrences(text) {
  const found = [];
  const formNamed = [];
  for (const [key, names] of FORM_NAMES) {
    for (const name of names) {
      for (let at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        formNamed.push({ key, at, end: at + name.length });
      }
    }
  }
  found.push(...formNamed);
  for (const [key, names] of ELEMENT_NAMES) {
    if (key === 'N' && formNamed.length) continue; // "ammoniacal nitrogen" is not plain N
    for (const name of names) {
      for (let at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        found.push({ key, at, end: at + name.length });
      }
    }
  }
  return found;
}

/**
 * The nutrient that a piece of text names, or null.
 * @param {string} raw   the piece of text
 * @param {'before'|'after'} side  where the text stands relative to its number
 */
export function nameNutrient(raw, side) {
  const text = namingText(raw);
  const found = occurrences(text);
  if (!found.length) return null;
  let pick;
  if (side === 'after') {
    pick = found.reduce((a, b) => (b.at < a.at || (b.at === a.at && b.end > a.end) ? b : a));
  } else {
    pick = found.reduce((a, b) => (b.at > a.at || (b.at === a.at && b.end > a.end) ? b : a));
    let rest = text.slice(pick.end).trim();
    rest = rest.replace(/^(\([^)]*\)|[)(]|[a-z0-9]+)/, '').trim();
    rest = rest.replace(/[\s.:\-–—…]+$/, '');
    if (rest.length > NAME_AFTER_MAX || JOINING.test(rest)) return null;
  }
  const oxide = OXIDES.find(([key, pattern]) => key === pick.key && pattern.test(text));
  return {
    key: pick.key,
    factor: oxide ? oxide[2] : 1,
    max: /not more than|\bmax/.test(text),
  };
}

const round4 = (n) => Math.round(n * 1e4) / 1e4;
const round = (n, places) => Math.round(n * 10 ** places) / 10 ** places;
const FIGURE = /(\d+(?:\.\d+)?)\s*%/g;
const HEADING = /^guaranteed (minimum )?analysis/i;
const BLOCK_END = /^(derived from|plant nutrients derived from|guaranteed by|distributed and guaranteed by|information regarding the contents)/i;

/** "a", "a and b", "a, b and c". */
export function wordList(words) {
  if (words.length <= 1) return words.join('');
  return words.slice(0, -1).join(', ') + ' and ' + words[words.length - 1];
}

function isHeadingSegment(segment) {
  return HEADING.test(segment);
}

/** The lines of the Guaranteed Analysis block starting on `page`, or null. */
function analysisBlock(page) {
  const start = page.lines.findIndex((line) => line.segments.some(isHeadingSegment));
  if (start < 0) return null;
  const block = [];
  let seenFigure = false;
  for (const line of page.lines.slice(start, start + BLOCK_LINES)) {
    let segments = line.segments;
    if (block.length === 0) {
      segments = segments.map((s) => (isHeadingSegment(s) ? s.replace(/derived from.*$/i, '').trim() : s)).filter(Boolean);
    }
    const kept = [];
    let ended = false;
    for (const s of segments) {
      if (seenFigure && BLOCK_END.test(s)) {
        ended = true;
        continue;
      }
      if (/\d\s*%/.test(s)) seenFigure = true;
      kept.push(s);
    }
    block.push(kept);
    if (ended) break;
  }
  return block;
}

/** Figures like "0 05 %" are decimals whose point went missing, when the block has no decimals. */
export function repairDecimals(block) {
  const all = block.flat().join('\n');
  if (/\d\.\d+\s*%/.test(all)) return block;
  if (!/(^|[^\d.])\d{1,2} \d{1,4}\s*%/.test(all)) return block;
  return block.map((segs) => segs.map((s) => s.replace(/(^|[^\d.])(\d{1,2}) (\d{1,4})(\s*%)/g, '$1$2.$3$4')));
}

/** Gather main and sub values per nutrient from the block. */
function readBlock(block) {
  const values = new Map(); // key → {main: [], sub: [], max: false, oxide: false}
  const missing = new Set();
  let untracked = false;
  const note = (named, value, kind) => {
    if (named.key === 'other') return;
    if (named.key === 'untracked') {
      untracked = true;
      return;
    }
    const entry = values.get(named.key) || { main: [], sub: [], max: false, oxide: false };
    entry[kind].push(round4(value * named.factor));
    if (named.max) entry.max = true;
    if (named.factor !== 1) entry.oxide = true;
    values.set(named.key, entry);
  };

  block.forEach((rawSegments, lineIndex) => {
    const segments = [];
    for (let i = 0; i < rawSegments.length; i++) {
      const s = rawSegments[i];
      const next = rawSegments[i + 1];
      if (!s.includes('%') && next !== undefined && /^\d+(?:\.\d+)?\s*%/.test(next) && nameNutrient(s, 'before')) {
        segments.push(s + ' ' + next);
        i++;
      } else {
        segments.push(s);
      }
    }
    for (const s of segments) {
      const split = /^O\)\s*[…\s]*(\d+(?:\.\d+)?)\s*%\s*$/i.exec(s);
      if (split) {
        for (const other of block[lineIndex + 1] || []) {
          const named = nameNutrient(other, 'before') || nameNutrient(other, 'after');
          if (named && (named.key === 'P' || named.key === 'K')) {
            note(named, Number(split[1]), 'main');
            break;
          }
        }
        continue;
      }
      const figures = [...s.matchAll(FIGURE)];
      if (!figures.length) {
        if (s.includes('…')) {
          for (const piece of s.split('…')) {
            if (/\d/.test(piece)) continue;
            const named = nameNutrient(piece, 'before');
            if (named && named.key !== 'other' && named.key !== 'untracked') missing.add(named.key);
          }
        }
        continue;
      }
      let from = 0;
      figures.forEach((m, i) => {
        const value = Number(m[1]);
        const before = s.slice(from, m.index);
        const afterEnd = i + 1 < figures.length ? figures[i + 1].index : s.length;
        let after = s.slice(m.index + m[0].length, afterEnd);
        const digit = after.search(/\d/);
        if (digit >= 0) after = after.slice(0, digit);
        from = m.index + m[0].length;
        const main = nameNutrient(before, 'before');
        if (main) note(main, value, 'main');
        else {
          const sub = nameNutrient(after, 'after');
          if (sub) note(sub, value, 'sub');
        }
      });
    }
  });
  for (const key of values.keys()) missing.delete(key);
  return { values, missing, untracked };
}

function settle(values) {
  const result = {};
  const unclear = [];
  const maxima = new Set();
  const oxides = [];
  for (const [key, entry] of values) {
    if (entry.max) maxima.add(key);
    if (entry.oxide) oxides.push(key);
    if (key === 'orgN') {
      result.orgN = round4([...entry.main, ...entry.sub].reduce((a, b) => a + b, 0));
      continue;
    }
    const pool = N_FORMS.includes(key) ? [...entry.main, ...entry.sub] : entry.main;
    const distinct = [...new Set(pool)];
    if (distinct.length >= 2) unclear.push(key);
    else if (distinct.length === 1) result[key] = distinct[0];
    else if (entry.sub.length) result[key] = Math.max(...entry.sub);
  }
  return { result, unclear, maxima, oxides };
}

const GRADE_IN_TEXT = /(?<![\d.\-/])(\d{1,2}(?:\.\d{1,2})?)-(\d{1,2}(?:\.\d{1,2})?)-(\d{1,2}(?:\.\d{1,2})?)(?![\d\-/]|\.\d)/g;

/** Grades printed on the label, best first: [{parts, score}]. */
export function printedGrades(pages) {
  const scores = new Map();
  for (const page of pages) {
    for (const line of page.lines) {
      for (const s of line.segments) {
        for (const m of s.matchAll(GRADE_IN_TEXT)) {
          const parts = [Number(m[1]), Number(m[2]), Number(m[3])];
          const sum = parts[0] + parts[1] + parts[2];
          if (sum > 100 || sum === 0) continue;
          const key = parts.join('-');
          const entry = scores.get(key) || { parts, score: 0, order: scores.size };
          entry.score += 1 + (line.size >= 14 ? 2 : 0);
          scores.set(key, entry);
        }
      }
    }
  }
  return [...scores.values()].sort((a, b) => b.score - a.score || a.order - b.order);
}

const fmtNum = (n) => String(round(n, 3));
const gradeText = (parts) => parts.map(fmtNum).join('-');

// --- product name -------------------------------------------------------------------------

const FURNITURE = /\b(warning|caution|danger|net wt|net weight|net contents|guaranteed|directions|keep out of reach|precaution|first aid|storage|disposal|ingredients|analysis)\b/i;
const COMPANY = /\b(inc|llc|ltd|corp|corporation|company|co|gmbh|plc|pty)\b\.?$/i;
const QUANTITY = /\d+(\.\d+)?\s*(lbs?|oz|kg|g|gal|gallons?|l|ml|qt|quarts?|pounds?|liters?|litres?)\b/i;
const WEB = /(www\.|https?:|\.com\b|\.org\b|\.net\b)/i;
const GENERIC = new Set(['fertilizer', 'fertiliser', 'plant', 'plants', 'food', 'nutrient', 'nutrients', 'soluble', 'water', 'liquid',
  'complete', 'formula', 'all', 'purpose', 'hydroponic', 'professional', 'premium', 'organic', 'mineral', 'concentrate', 'concentrated']);
const TM = /[®™©]/g;

function cleanNamePiece(segment) {
  let text = segment.replace(TM, '').replace(/\s+/g, ' ').trim();
  if (/^[\d.\s-]+$/.test(text)) return text;
  const words = text.split(' ');
  if (words.length % 2 === 0) {
    const half = words.length / 2;
    if (words.slice(0, half).join(' ') === words.slice(half).join(' ')) text = words.slice(0, half).join(' ');
  }
  const w = text.split(' ');
  if (text.length < 2 || w.length > 6) return null;
  if (/[.,;:!?]$/.test(text)) return null;
  if (FURNITURE.test(text) || COMPANY.test(text) || QUANTITY.test(text) || WEB.test(text) || text.includes('%')) return null;
  if (/^[a-z]/.test(text)) return null;
  if (JOINING.test(text.toLowerCase())) return null;
  if (w.every((word) => GENERIC.has(word.toLowerCase()))) return null;
  return text;
}

function median(values) {
  if (!values.length) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function biggestType(page) {
  const med = median(page.lines.map((l) => l.size).filter((s) => s > 0));
  const candidates = [];
  for (const line of page.lines) {
    if (!(line.size >= 14 || (med > 0 && line.size >= 1.6 * med))) continue;
    if (line.segments.length > 3) continue;
    const pieces = line.segments.map(cleanNamePiece).filter(Boolean);
    if (!pieces.length) continue;
    const text = pieces.join(' ');
    if (text.length > 40) continue;
    const found = candidates.find((c) => c.text === text);
    if (found) found.count++;
    else candidates.push({ text, size: line.size, count: 1 });
  }
  candidates.sort((a, b) => b.size - a.size || b.count - a.count);
  return candidates.length ? candidates[0].text : null;
}

/** A capitalised word marked ® or ™ somewhere that the document uses at least twice. */
function trademarked(allText) {
  for (const m of allText.matchAll(/\b([A-Z][A-Za-z0-9]{2,})\s?[®™]/g)) {
    const uses = allText.match(new RegExp(`\\b${m[1]}\\b`, 'g')) || [];
    if (uses.length >= 2) return m[1];
  }
  return null;
}

function fromTitle(title) {
  let text = String(title || '').split('_')[0].trim();
  text = text.replace(/\s*\b(19|20)\d\d$/, '').replace(/\s*\b(label|final)$/i, '').trim();
  if (!text || text.length > 60) return null;
  if (/^(specimen|label|untitled|microsoft word|document)/i.test(text)) return null;
  if (/\.[a-z0-9]{2,4}$/i.test(text)) return null;
  return text;
}

function fromFileName(fileName) {
  let text = String(fileName || '').replace(/\.pdf$/i, '').replace(/_/g, ' ');
  text = text.replace(/\b(specimen|label|final|web)\b/gi, ' ').replace(/\s+/g, ' ').trim();
  if (text && text === text.toLowerCase()) text = text.replace(/\b[a-z]/g, (c) => c.toUpperCase());
  return text;
}

function finishName(name, grade) {
  let text = name.replace(TM, '').replace(/\s+/g, ' ').trim();
  text = text.replace(/\b[A-Z]{4,}\b/g, (w) => w[0] + w.slice(1).toLowerCase());
  if (grade && !/\d+(?:\.\d+)?-\d+(?:\.\d+)?-\d+(?:\.\d+)?/.test(text)) text = text ? `${text} ${grade}` : grade;
  return text;
}

function productName(firstPage, allText, title, fileName) {
  for (const line of firstPage.lines) {
    for (const s of line.segments) {
      const m = /^product name\s*:\s*(.+)$/i.exec(s);
      if (m && m[1].trim()) return { name: m[1].trim(), source: "the label's product name" };
    }
  }
  const big = biggestType(firstPage);
  if (big) return { name: big, source: 'the biggest type on the label' };
  const tm = trademarked(allText);
  if (tm) return { name: tm, source: 'the trademarked name on the label' };
  const t = fromTitle(title);
  if (t) return { name: t, source: "the PDF's title" };
  return { name: fromFileName(fileName), source: 'the file name' };
}

// --- labels -------------------------------------------------------------------------------

function readLabel(pages, pageNumbers, doc) {
  const label = pages;
  const headingPageIndex = label.findIndex((p) => p.lines.some((l) => l.segments.some(isHeadingSegment)));
  let block = headingPageIndex >= 0 ? analysisBlock(label[headingPageIndex]) : null;
  if (block) block = repairDecimals(block);
  const { values, missing, untracked } = block ? readBlock(block) : { values: new Map(), missing: new Set(), untracked: false };
  const { result, unclear, maxima, oxides } = settle(values);

  const grades = printedGrades(label);
  let printed = grades[0] || null;
  if (result.N !== undefined) {
    const sameN = grades.find((g) => g.parts[0] === result.N);
    if (sameN) printed = sameN;
  }
  const forms = N_FORMS.filter((k) => result[k] !== undefined);
  const parts = ['N', 'P', 'K'].map((key, i) => {
    if (result[key] !== undefined) return { value: result[key], from: 'block' };
    if (key === 'N' && !printed && forms.length) {
      return { value: round(forms.reduce((a, k) => a + result[k], 0), 2), from: 'block' };
    }
    if (printed) return { value: printed.parts[i], from: 'printed' };
    if (block && !missing.has(key) && !unclear.includes(key)) return { value: 0, from: 'block' };
    return null;
  });
  const npk = parts.every(Boolean) ? gradeText(parts.map((p) => p.value)) : '';
  const notes = [];
  if (npk && printed && npk !== gradeText(printed.parts) && parts.some((p) => p.from === 'block')) {
    notes.push(`The Guaranteed Analysis reads ${npk} but the label also prints ${gradeText(printed.parts)}; the form uses the Guaranteed Analysis.`);
  }
  if (maxima.has('Cl')) notes.push('Chlorine is listed as a maximum ("not more than"), so the real amount may be lower.');
  const converted = OTHER_NUTRIENTS.filter((k) => oxides.includes(k));
  if (converted.length) notes.push(`Converted ${wordList(converted.map((k) => NUTRIENT_WORDS[k]))} from the oxide the label lists to the element.`);
  if (result.orgN !== undefined && result.orgN > 0) {
    notes.push(`${fmtNum(result.orgN)}% of the nitrogen is organic (water-insoluble or other water-soluble N). The form has no box for it, so the nitrate box counts it.`);
  }
  if (untracked) notes.push("The label lists nutrients the calculator doesn't track (such as cobalt or nickel); those were skipped.");

  const micros = {};
  for (const key of OTHER_NUTRIENTS) micros[key] = result[key] !== undefined ? result[key] : null;
  const allText = doc.pages.flatMap((p) => p.lines.flatMap((l) => l.segments)).join('\n');
  const named = productName(label[0], allText, doc.title, doc.fileName);
  const name = finishName(named.name, npk);
  const npkFromBlock = parts.every(Boolean) && parts.some((p) => p.from === 'block');
  return {
    name,
    npk,
    nh4: result.nh4 ?? null,
    urea: result.urea ?? null,
    no3: result.no3 ?? null,
    orgN: result.orgN ?? null,
    micros,
    unclear,
    missing: [...missing].filter((k) => !unclear.includes(k)),
    notes,
    page: pageNumbers[headingPageIndex >= 0 ? headingPageIndex : 0],
    sources: {
      name: named.source,
      npk: npk ? (npkFromBlock ? 'the Guaranteed Analysis' : 'the grade printed on the label') : null,
      analysis: block ? `the Guaranteed Analysis on page ${pageNumbers[headingPageIndex]}` : null,
    },
  };
}

/**
 * Read every label in a document.
 * @param {{pages: Array<{lines: Array<{segments: string[], size: number}>}>, title?: string, fileName?: string}} doc
 * @returns {{ok: true, labels: object[]} | {ok: false, reason: 'scanned'|'sds'|'none'}}
 */
export function readLabels(doc) {
  const pages = doc.pages || [];
  const segments = pages.flatMap((p) => p.lines.flatMap((l) => l.segments));
  const chars = segments.reduce((n, s) => n + s.length, 0);
  if (chars < SCANNED_BELOW) return { ok: false, reason: 'scanned' };
  const whole = segments.join(' ').toLowerCase();
  if ((whole.includes('safety data sheet') || whole.includes('material safety data')) && whole.includes('section 1')) {
    return { ok: false, reason: 'sds' };
  }
  const headed = pages.map((p, i) => (p.lines.some((l) => l.segments.some(isHeadingSegment)) ? i : -1)).filter((i) => i >= 0);
  const found = headed.length >= 2
    ? headed.map((i) => readLabel([pages[i]], [i + 1], doc))
    : [readLabel(pages, pages.map((_, i) => i + 1), doc)];
  const labels = [];
  const seen = new Set();
  for (const label of found) {
    const hasElement = OTHER_NUTRIENTS.some((k) => label.micros[k] !== null);
    if (!label.npk && !hasElement) continue;
    const key = label.name + '\u0000' + label.npk;
    if (seen.has(key)) continue;
    seen.add(key);
    labels.push(label);
  }
  return labels.length ? { ok: true, labels } : { ok: false, reason: 'none' };
}

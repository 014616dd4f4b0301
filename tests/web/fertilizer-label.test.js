import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { layoutPage, cleanSegment } from '../../web/assets/tools/fertilizers/label-layout.js';
import { readLabels, nameNutrient, repairDecimals, printedGrades, namingText } from '../../web/assets/tools/fertilizers/label-parse.js';

// A page from rows: "a | b" is one line with two segments; {segments, size} as given.
const page = (rows) => ({ lines: rows.map((r) => (typeof r === 'string' ? { segments: r.split(' | '), size: 10 } : r)) });
const FILLER = 'Water soluble plant food for greenhouse and nursery crops. Keep out of reach of children. Store in a cool dry place away from heat. ' +
  'Apply through an injector or a hose-end sprayer, and rinse the equipment with clean water after each use.';
const docOf = (rows, extra = {}) => ({ fileName: 'label.pdf', title: '', pages: [page([FILLER, ...rows])], ...extra });
const only = (doc) => {
  const read = readLabels(doc);
  assert.equal(read.ok, true, JSON.stringify(read));
  assert.equal(read.labels.length, 1);
  return read.labels[0];
};

describe('page layout', () => {
  test('lines top-down, items left-right, wide gaps split segments, leaders and sizes', () => {
    const lines = layoutPage([
      { str: '26%', x: 300, y: 699, width: 20, size: 10 },
      { str: 'Soluble Potash (K2O)', x: 72, y: 700, width: 100, size: 10 },
      { str: '.........', x: 176, y: 700.5, width: 40, size: 10 },
      { str: 'Big', x: 72, y: 740, width: 40, size: 30 },
      { str: 'Name', x: 113, y: 741, width: 60, size: 30 },
      { str: '®', x: 173, y: 742, width: 4, size: 60 },
      { str: 'Total Nitrogen ', x: 72, y: 680, width: 70, size: 10 },
      { str: '(N)', x: 143, y: 680, width: 14, size: 10 },
    ]);
    assert.deepEqual(lines, [
      { segments: ['Big Name ®'], size: 30 },
      { segments: ['Soluble Potash (K2O) …', '26%'], size: 10 },
      { segments: ['Total Nitrogen (N)'], size: 10 },
    ]);
  });
  test('items more than 2 units apart vertically are separate lines', () => {
    const lines = layoutPage([{ str: 'a', x: 0, y: 100, width: 5, size: 9 }, { str: 'b', x: 0, y: 97.5, width: 5, size: 9 }]);
    assert.equal(lines.length, 2);
  });
  test('dot leaders become an ellipsis and white space collapses', () => {
    assert.equal(cleanSegment('Boron (B)......  0.02 %'), 'Boron (B) … 0.02 %');
  });
});

describe('naming a nutrient', () => {
  const cases = [
    ['Total Nitrogen (N)', 'before', 'N'],
    ['Available Phosphate (P₂O₅)', 'before', 'P'],
    ['Available Phosphate (P 2 0 5) …', 'before', 'P'],
    ['Soluble Potash (K 2 O)', 'before', 'K'],
    ['Ammoniacal Nitrogen', 'after', 'nh4'],
    ['Nitrate Nitrogen', 'before', 'no3'],
    ['Water Insoluble Nitrogen', 'before', 'orgN'],
    ['Chelated Iron (Fe)', 'after', 'Fe'],
    ['Cobalt (Co)', 'before', 'untracked'],
    ['Humic acids', 'before', 'other'],
    // the last name wins before a number, the first after one
    ['Calcium (Ca) … Magnesium (Mg)', 'before', 'Mg'],
    ['Calcium (Ca) … Magnesium (Mg)', 'after', 'Ca'],
    // too much text after the name, or a joining word, names nothing before a number
    ['Magnesium is supplied as a chelate throughout', 'before', null],
    ['Boron, with molasses', 'before', null],
    ['Zinc (Zn) chelated', 'before', 'Zn'],
  ];
  for (const [text, side, key] of cases) {
    test(`"${text}" (${side}) → ${key}`, () => assert.equal(nameNutrient(text, side)?.key ?? null, key));
  }
  test('oxides the form keeps as elements carry their factor; maxima are marked', () => {
    assert.equal(nameNutrient('Magnesium (MgO)', 'before').factor, 0.603);
    assert.equal(nameNutrient('Calcium (CaO)', 'before').factor, 0.7147);
    assert.equal(nameNutrient('Sulfur (SO3)', 'before').factor, 0.4005);
    assert.equal(nameNutrient('Soluble Silica (SiO2)', 'before').factor, 0.4674);
    assert.equal(nameNutrient('Sodium (Na2O)', 'before').factor, 0.7419);
    assert.equal(nameNutrient('Available Phosphate (P2O5)', 'before').factor, 1);
    assert.equal(nameNutrient('Chlorine (Cl), not more than', 'before').max, true);
    assert.equal(namingText('K₂O P₂O₅'), 'k2o p2o5');
    assert.equal(namingText('one pack 20 lb'), 'one pack 20 lb'); // not potash
  });
});

describe('reading a label', () => {
  test('a clear Guaranteed Analysis block', () => {
    const label = only(docOf([
      { segments: ['Hydro Feed 5-12-26'], size: 28 },
      'GUARANTEED ANALYSIS',
      'Total Nitrogen (N) … 5%',
      '5.0% Nitrate Nitrogen',
      'Available Phosphate (P2O5) … 12%',
      'Soluble Potash (K2O) … 26%',
      'Magnesium (Mg) | 6.3%',
      'Sulfur (S) … 8.5%',
      'Boron (B) … 0.05%',
      'Iron (Fe) … 0.30%',
      '0.30% Chelated Iron (Fe)',
      'Molybdenum (Mo) …',
      'Chlorine (Cl), not more than … 0.5%',
      'Derived from: potassium nitrate, magnesium sulfate, 3% filler',
      'Zinc (Zn) … 9%',
    ]));
    assert.equal(label.name, 'Hydro Feed 5-12-26');
    assert.equal(label.npk, '5-12-26');
    assert.equal(label.no3, 5);
    assert.equal(label.nh4, null);
    assert.deepEqual(
      { Mg: label.micros.Mg, S: label.micros.S, B: label.micros.B, Fe: label.micros.Fe, Cl: label.micros.Cl, Zn: label.micros.Zn, Mo: label.micros.Mo },
      { Mg: 6.3, S: 8.5, B: 0.05, Fe: 0.3, Cl: 0.5, Zn: null, Mo: null },
    );
    assert.deepEqual(label.missing, ['Mo']);
    assert.deepEqual(label.unclear, []);
    assert.deepEqual(label.notes, ['Chlorine is listed as a maximum ("not more than"), so the real amount may be lower.']);
    assert.deepEqual(label.sources, { name: 'the biggest type on the label', npk: 'the Guaranteed Analysis', analysis: 'the Guaranteed Analysis on page 1' });
    assert.equal(label.page, 1);
  });

  test('two different Mg values make Mg unclear, not a guess', () => {
    const label = only(docOf([
      { segments: ['Bloom Boost 0-10-10'], size: 20 },
      'Guaranteed Analysis',
      'Available Phosphate (P2O5) … 10%',
      'Soluble Potash (K2O) … 10%',
      'Magnesium (Mg) … 2%',
      'Magnesium (Mg) … 1.5%',
    ]));
    assert.deepEqual(label.unclear, ['Mg']);
    assert.equal(label.micros.Mg, null);
    assert.equal(label.npk, '0-10-10');
  });

  test('MgO 2 % fills Mg 1.206 and says it was converted', () => {
    const label = only(docOf(['Guaranteed Analysis', 'Total Nitrogen (N) … 10%', 'Magnesium (MgO) … 2%', 'Derived from: magnesium oxide']));
    assert.equal(label.micros.Mg, 1.206);
    assert.ok(label.notes.includes('Converted magnesium from the oxide the label lists to the element.'));
    assert.equal(label.npk, '10-0-0'); // P and K absent from a found block are 0
  });

  test('decimal points lost in extraction are put back when the block has none', () => {
    const block = repairDecimals([['Boron (B) 0 05 %', 'Zinc (Zn) 12 5%', 'Total Nitrogen (N) 12 %']]);
    assert.deepEqual(block, [['Boron (B) 0.05 %', 'Zinc (Zn) 12.5%', 'Total Nitrogen (N) 12 %']]);
    const kept = [['Boron (B) 0.02 %', 'Zinc 1 5 %']];
    assert.deepEqual(repairDecimals(kept), kept);
  });

  test('a P₂O₅ heading split over two lines still gives phosphate its value', () => {
    const label = only(docOf(['Guaranteed Analysis', 'Total Nitrogen (N) … 4%', 'O) … 18%', 'Available Phosphate (P', 'Soluble Potash (K2O) … 38%']));
    assert.equal(label.npk, '4-18-38');
  });

  test('N forms without a grade add up to N; organic N and untracked nutrients are noted', () => {
    const label = only(docOf(['Guaranteed Analysis', '1.5% Ammoniacal Nitrogen', '2.5% Nitrate Nitrogen', '1% Water Insoluble Nitrogen', 'Cobalt (Co) … 0.01%', 'Calcium (Ca) … 5%']));
    assert.equal(label.nh4, 1.5);
    assert.equal(label.no3, 2.5);
    assert.equal(label.orgN, 1);
    assert.equal(label.npk, '5-0-0');
    assert.ok(label.notes.some((n) => n.startsWith('1% of the nitrogen is organic')));
    assert.ok(label.notes.includes("The label lists nutrients the calculator doesn't track (such as cobalt or nickel); those were skipped."));
  });

  test('the Guaranteed Analysis wins over a different printed grade, with a note', () => {
    const label = only(docOf([{ segments: ['Grow Mix 20-20-20'], size: 24 }, 'Guaranteed Analysis', 'Total Nitrogen (N) … 20%', 'Available Phosphate (P2O5) … 10%', 'Soluble Potash (K2O) … 20%']));
    assert.equal(label.npk, '20-10-20');
    assert.ok(label.notes.includes('The Guaranteed Analysis reads 20-10-20 but the label also prints 20-20-20; the form uses the Guaranteed Analysis.'));
  });
});

describe('printed grades', () => {
  test('big type scores higher; dates, long numbers and impossible sums are skipped', () => {
    const grades = printedGrades([page([
      'Lot 12-05-2024 · code 123-45-67 · 60-50-40 · 0-0-0',
      '15-5-15 for plugs',
      '15-5-15 for plugs',
      { segments: ['Cal-Mag 15-5-15', 'also 20-10-20'], size: 18 },
      '20-10-20',
    ])]);
    assert.deepEqual(grades.map((g) => [g.parts.join('-'), g.score]), [['15-5-15', 5], ['20-10-20', 4]]);
  });
  test('with no block the best printed grade is the N-P-K', () => {
    const label = only(docOf([{ segments: ['Peat Lite Special'], size: 22 }, '20-10-20 water soluble', { segments: ['20-10-20'], size: 16 }, '15-0-15']));
    assert.equal(label.npk, '20-10-20');
    assert.equal(label.name, 'Peat Lite Special 20-10-20');
    assert.equal(label.sources.npk, 'the grade printed on the label');
    assert.equal(label.sources.analysis, null);
  });
});

describe('product names', () => {
  const base = ['Guaranteed Analysis', 'Total Nitrogen (N) … 7%', 'Iron (Fe) … 10%'];
  const cases = [
    ['the product name line', { rows: ['Product Name: Sprint 330', { segments: ['Other Big'], size: 30 }, ...base] }, 'Sprint 330 7-0-0', "the label's product name"],
    ['the biggest type, all capitals tamed', { rows: [{ segments: ['WARNING'], size: 40 }, { segments: ['IRONCLAD Chelate™'], size: 30 }, ...base] }, 'Ironclad Chelate 7-0-0', 'the biggest type on the label'],
    ['a trademarked word used twice', { rows: ['Use Ferrox® weekly.', 'Ferrox is safe for plants.', ...base] }, 'Ferrox 7-0-0', 'the trademarked name on the label'],
    ['a trademarked word used once is no name', { rows: ['Use Ferrox® weekly.', ...base], fileName: 'iron_feed.pdf' }, 'Iron Feed 7-0-0', 'the file name'],
    ['the PDF title', { rows: base, title: 'Iron Plus_label_2023' }, 'Iron Plus 7-0-0', "the PDF's title"],
    ['the file name when the title is furniture', { rows: base, title: 'Microsoft Word - doc1', fileName: 'iron_chelate_specimen_label.pdf' }, 'Iron Chelate 7-0-0', 'the file name'],
  ];
  for (const [what, { rows, title = '', fileName = 'x.pdf' }, name, source] of cases) {
    test(what, () => {
      const label = only(docOf(rows, { title, fileName }));
      assert.equal(label.name, name);
      assert.equal(label.sources.name, source);
    });
  }
});

describe('documents that are not one label', () => {
  test('a safety data sheet is refused', () => {
    const read = readLabels(docOf(['SAFETY DATA SHEET', 'Section 1. Identification', 'Guaranteed Analysis', 'Total Nitrogen (N) … 15%']));
    assert.deepEqual(read, { ok: false, reason: 'sds' });
  });
  test('less than 200 characters of text counts as a scanned picture', () => {
    assert.deepEqual(readLabels({ pages: [page(['Guaranteed Analysis', 'Nitrogen 5%'])] }), { ok: false, reason: 'scanned' });
  });
  test('no block, no grade and no element: nothing found', () => {
    assert.deepEqual(readLabels(docOf(['Directions: mix with water.', 'Made in the USA.'])), { ok: false, reason: 'none' });
  });
  test('the same label on three pages is one product', () => {
    const labelPage = page([FILLER, { segments: ['Calnit 15.5-0-0'], size: 24 }, 'Guaranteed Analysis', 'Total Nitrogen (N) … 15.5%', 'Calcium (Ca) … 19%']);
    const read = readLabels({ fileName: 'x.pdf', pages: [labelPage, labelPage, labelPage] });
    assert.equal(read.labels.length, 1);
    assert.equal(read.labels[0].npk, '15.5-0-0');
  });
  test('different labels on different pages are read apart, with their pages', () => {
    const a = page([FILLER, { segments: ['Calnit'], size: 24 }, 'Guaranteed Analysis', 'Total Nitrogen (N) … 15.5%', 'Calcium (Ca) … 19%']);
    const b = page([FILLER, { segments: ['Epsom Salt'], size: 24 }, 'Guaranteed Analysis', 'Magnesium (Mg) … 9.8%', 'Sulfur (S) … 13%']);
    const read = readLabels({ fileName: 'x.pdf', pages: [a, page([FILLER]), b] });
    assert.deepEqual(read.labels.map((l) => [l.name, l.npk, l.page]), [['Calnit 15.5-0-0', '15.5-0-0', 1], ['Epsom Salt 0-0-0', '0-0-0', 3]]);
  });
});

describe('robustness', () => {
  test('scrambled label text never throws and every value is a finite number or null', () => {
    const words = ['Guaranteed Analysis', 'Total Nitrogen (N)', '…', '12%', '0 05 %', 'O) 18%', 'Derived from', 'Magnesium (MgO)', 'not more than',
      '5-12-26', '(', ')', 'Ammoniacal', 'Urea', 'Cobalt', '%', '.', '99-99-99', '®', 'ZINC', 'Product Name:', 'Section 1', '3.5', 'and'];
    let seed = 7;
    const rand = (n) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    for (let round = 0; round < 300; round++) {
      const rows = Array.from({ length: 1 + rand(30) }, () => ({
        segments: Array.from({ length: 1 + rand(3) }, () => Array.from({ length: 1 + rand(6) }, () => words[rand(words.length)]).join(' ')),
        size: rand(40),
      }));
      const read = readLabels({ fileName: 'f.pdf', title: '', pages: [page([FILLER, ...rows])] });
      if (!read.ok) continue;
      for (const label of read.labels) {
        for (const v of [label.nh4, label.urea, label.no3, label.orgN, ...Object.values(label.micros)]) {
          assert.ok(v === null || Number.isFinite(v), `bad value ${v}`);
        }
        assert.ok(label.npk === '' || /^\d+(\.\d+)?-\d+(\.\d+)?-\d+(\.\d+)?$/.test(label.npk), label.npk);
      }
    }
  });
});

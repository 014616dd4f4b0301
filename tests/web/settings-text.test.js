// The Settings page's wording: the storage summary, the location hint and elevation
// placeholder, the update outcomes and the data-source credits.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { formatSize, storageSummary } from '../../web/assets/tools/settings/summary.js';
import {
  locationHint, elevationPlaceholder, formatElevation, HINT_EMPTY, HINT_LOOKING, HINT_NOT_FOUND,
} from '../../web/assets/tools/settings/location-hint.js';
import { checkOutcome, versionText, hostBridge } from '../../web/assets/tools/settings/updates.js';
import { creditRows } from '../../web/assets/tools/settings/credits.js';

/** One document entry whose key and value add up to `chars` characters. */
const docOf = (chars, id = 'a') => {
  const key = `plenk:doc:users/plenk/x/${id}`;
  return [key, 'v'.repeat(chars - key.length)];
};

describe('storage summary', () => {
  test('sizes at the boundaries', () => {
    const cases = [
      [0, 'under 1 KB'], [1023, 'under 1 KB'], [1024, '1 KB'], [1535, '1 KB'], [1536, '2 KB'],
      [1_048_575, '1024 KB'], [1_048_576, '1.0 MB'], [1_100_000, '1.0 MB'], [1_153_434, '1.1 MB'],
      [26_214_400, '25.0 MB'],
    ];
    for (const [chars, want] of cases) assert.equal(formatSize(chars), want, String(chars));
  });

  test('sentences for none, one and many documents', () => {
    const cases = [
      ['nothing stored', [], 'Nothing saved yet. What you save stays here, not online.'],
      ['only preferences', [['corvane-theme', 'dark'], ['plenk:favorites', '[]']], 'Nothing saved yet. What you save stays here, not online.'],
      ['one of 1,500 characters', [docOf(1500)], '1 saved item, 1 KB. It stays here, not online.'],
      ['one small', [docOf(40)], '1 saved item, under 1 KB. It stays here, not online.'],
      ['three, preferences not counted', [docOf(600, 'a'), docOf(600, 'b'), docOf(600, 'c'), ['corvane-theme', 'x'.repeat(5000)]],
        '3 saved items, 2 KB. It stays here, not online.'],
      ['two reaching a megabyte', [docOf(524_288, 'a'), docOf(524_288, 'b')], '2 saved items, 1.0 MB. It stays here, not online.'],
    ];
    for (const [label, entries, want] of cases) assert.equal(storageSummary(entries), want, label);
  });
});

describe('location hint', () => {
  const denver = {
    label: 'Denver, CO 80202', hardiness: 6, turf: 'cool', frost: { frostFree: false, spring: [5, 5], fall: [10, 1] },
    elev: 1609, elevSet: false, lat: 39.75, southern: false,
  };

  test('the states before anything is found', () => {
    assert.equal(locationHint({ text: '', record: null, pending: false, units: 'imperial' }), HINT_EMPTY);
    assert.equal(locationHint({ text: '   ', record: denver, pending: false, units: 'imperial' }), HINT_EMPTY);
    assert.equal(locationHint({ text: 'Perth', record: null, pending: true, units: 'imperial' }), HINT_LOOKING);
    assert.equal(HINT_LOOKING, 'Looking up that location…');
    assert.equal(locationHint({ text: 'Nowhere', record: null, pending: false, units: 'imperial' }), HINT_NOT_FOUND);
    assert.equal(HINT_NOT_FOUND,
      'That place wasn\'t found. Adding the country helps (“Perth, Australia”). The tools will let you set zones and dates by hand instead.');
  });

  test('a found place, its parts joined in order', () => {
    const cases = [
      ['imperial, looked-up elevation', denver, false, 'imperial',
        'Denver, CO 80202 · hardiness zone 6 · cool zone for lawns · last frost around May 5 · elevation about 5,279 ft'],
      ['metric, the user\'s own elevation', { ...denver, elev: 1700, elevSet: true }, false, 'metric',
        'Denver, CO 80202 · hardiness zone 6 · cool zone for lawns · last frost around May 5 · your elevation 1,700 m'],
      ['still refining', denver, true, 'imperial',
        'Denver, CO 80202 · hardiness zone 6 · cool zone for lawns · last frost around May 5 · elevation about 5,279 ft · checking climate history…'],
      ['frost-free, south of the equator', {
        label: 'Perth, Western Australia, AU', hardiness: 11, turf: 'warm', frost: { frostFree: true }, elev: 20, elevSet: false, lat: -31.95,
      }, false, 'metric', 'Perth, Western Australia, AU · hardiness zone 11 · warm zone for lawns · about frost-free · elevation about 20 m · Southern Hemisphere'],
      ['a ZIP table guess with no position yet', {
        label: 'ZIP 10001 (NY)', hardiness: 7, turf: 'cool', frost: { frostFree: false, spring: [5, 5], fall: [10, 5] }, elev: null, lat: null, southern: false,
      }, true, 'imperial', 'ZIP 10001 (NY) · hardiness zone 7 · cool zone for lawns · last frost around May 5 · checking climate history…'],
      ['little known', { label: 'Somewhere, XX', hardiness: null, turf: null, frost: null, elev: null, lat: 1 }, false, 'imperial', 'Somewhere, XX'],
      ['just south of the equator', { label: 'Quito area', lat: -0.2, frost: { frostFree: false, spring: null } }, false, 'metric', 'Quito area · Southern Hemisphere'],
    ];
    for (const [label, record, pending, units, want] of cases) {
      assert.equal(locationHint({ text: 'typed', record, pending, units }), want, label);
    }
  });

  test('elevation placeholder and display', () => {
    assert.equal(elevationPlaceholder(1609, 'imperial'), 'About 5,279 ft from your location');
    assert.equal(elevationPlaceholder(1609, 'metric'), 'About 1,609 m from your location');
    assert.equal(elevationPlaceholder(-28, 'metric'), 'About -28 m from your location');
    assert.equal(elevationPlaceholder(0, 'imperial'), 'About 0 ft from your location');
    assert.equal(elevationPlaceholder(null, 'imperial'), 'Optional');
    assert.equal(elevationPlaceholder(undefined, 'metric'), 'Optional');
    assert.equal(formatElevation(null, 'metric'), '');
  });
});

describe('updates', () => {
  test('what each answer of the update check shows', () => {
    assert.deepEqual(checkOutcome({ offered: '1.2.0' }),
      { status: { text: 'Update ready', style: 'new' }, panelTitle: 'Version 1.2.0 is ready', message: '' });
    assert.deepEqual(checkOutcome({ offered: null }), { status: { text: 'Up to date', style: 'ok' }, panelTitle: null, message: '' });
    assert.deepEqual(checkOutcome({ offered: '' }), { status: { text: 'Up to date', style: 'ok' }, panelTitle: null, message: '' });
    assert.deepEqual(checkOutcome({ failed: true }),
      { status: { text: 'Offline', style: 'warn' }, panelTitle: null, message: 'Checking for updates needs the internet.' });
  });

  test('inside and outside the desktop program', () => {
    assert.equal(versionText('1.0.5'), 'Version 1.0.5');
    assert.equal(versionText(null), 'Folder copy');
    const bridge = { core: { invoke() {} }, app: { getVersion() {} } };
    assert.equal(hostBridge(bridge), bridge);
    for (const absent of [undefined, null, {}, { core: {} }, { core: { invoke: 'x' } }]) assert.equal(hostBridge(absent), null);
  });
});

describe('data source credits', () => {
  test('rows from both files in order; broken files and rows are left out', () => {
    const location = [
      { dataset: 'Postal codes (postal/)', source: 'GeoNames postal code files', licence: 'CC BY 4.0', method: 'One row per code' },
      { dataset: '', source: 'nameless' },
      'not a row',
    ];
    const climate = [{ dataset: 'Degree-day tiles', source: 'CRU CL 1.0', licence: '' }];
    assert.deepEqual(creditRows([location, climate]), [
      { dataset: 'Postal codes (postal/)', source: 'GeoNames postal code files', licence: 'CC BY 4.0', method: 'One row per code' },
      { dataset: 'Degree-day tiles', source: 'CRU CL 1.0', licence: '', method: '' },
    ]);
    assert.deepEqual(creditRows([[], { not: 'a list' }, null]), []);
  });
});

import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { MemoryStorage } from './support/memory-storage.js';
import { useStorage, DOC_PREFIX, Timestamp, setDoc, doc, db } from '../../web/assets/lib/store.js';
import {
  normalizeProfile, normalizeElevation, zipOfLocation, cleanLocation, readProfile, writeProfile,
  readUnits, announceUnits, onUnitsChange, HIDE_TIPS_KEY,
} from '../../web/assets/lib/profile.js';

const DEFAULTS = {
  nickname: '',
  organization: '',
  units: 'imperial',
  timezone: '',
  location: '',
  zip: '',
  elevM: null,
  elevLookupM: null,
  shareToCommunity: false,
  hideTips: false,
  pageViewsOff: false,
};

describe('normalising the profile', () => {
  const cases = [
    ['nothing stored', undefined, {}],
    ['an empty document', {}, {}],
    ['units missing', { nickname: 'Al' }, { nickname: 'Al' }],
    ['units "Metric" is imperial', { units: 'Metric' }, {}],
    ['units metric', { units: 'metric' }, { units: 'metric' }],
    ['only a zip becomes the location', { zip: '10001' }, { location: '10001', zip: '10001' }],
    ['a location wins over a stored zip', { location: 'Perth, Australia', zip: '10001' }, { location: 'Perth, Australia' }],
    ['an empty location still wins', { location: '', zip: '10001' }, {}],
    ['a ZIP+4 location gives its five digits', { location: ' 80202-1234 ' }, { location: '80202-1234', zip: '80202' }],
    ['four digits are not a ZIP', { location: '1000' }, { location: '1000' }],
    ['blanks collapse and trim', { location: '  Bozeman,\t\n MT  ' }, { location: 'Bozeman, MT' }],
    ['location cut to 100 characters', { location: 'a'.repeat(150) }, { location: 'a'.repeat(100) }],
    ['text fields become text', { nickname: 42, organization: null, timezone: 'America/Denver' }, { nickname: '42', timezone: 'America/Denver' }],
    ['flags only when exactly true', { hideTips: 'true', shareToCommunity: 1, pageViewsOff: true }, { pageViewsOff: true }],
    ['elevation text', { elevM: '300' }, { elevM: 300 }],
    ['elevation rounded', { elevM: 299.6, elevLookupM: -12.4 }, { elevM: 300, elevLookupM: -12 }],
    ['elevation above 9,000 m', { elevM: 9001 }, {}],
    ['elevation empty text', { elevM: '' }, {}],
    ['elevation lookup edges', { elevM: -450, elevLookupM: 9000 }, { elevM: -450, elevLookupM: 9000 }],
    ['elevation below the edge', { elevLookupM: -451 }, {}],
    ['elevation not a number', { elevM: 'high', elevLookupM: true }, {}],
  ];
  for (const [name, stored, changes] of cases) {
    test(name, () => assert.deepEqual(normalizeProfile(stored), { ...DEFAULTS, ...changes }));
  }

  test('elevation rule on its own', () => {
    const table = [[0, 0], [-0.4, 0], ['  42 ', 42], [' ', null], [null, null], [NaN, null], [Infinity, null], ['1e3', 1000], [[5], null]];
    for (const [value, want] of table) assert.equal(normalizeElevation(value), want, JSON.stringify(value));
  });

  test('ZIP and location helpers', () => {
    assert.equal(zipOfLocation('10001'), '10001');
    assert.equal(zipOfLocation('10001-12'), '');
    assert.equal(zipOfLocation('SW1A 1AA'), '');
    assert.equal(zipOfLocation(null), '');
    assert.equal(cleanLocation(` ${'b'.repeat(99)}  x`), 'b'.repeat(99));
  });
});

describe('reading and writing the profile', () => {
  let storage;
  const NOW = 1700000000000;

  beforeEach(() => {
    storage = new MemoryStorage();
    useStorage(storage);
  });
  afterEach(() => useStorage(null));

  const storedProfile = () => JSON.parse(storage.getItem(DOC_PREFIX + 'users/plenk'));

  test('reading a missing profile gives the defaults and remembers hideTips', async () => {
    assert.deepEqual(await readProfile(), DEFAULTS);
    assert.equal(storage.getItem(HIDE_TIPS_KEY), '0');
    assert.equal(await readUnits(), 'imperial');
  });

  test('writing stores every field, normalised, with updatedAt, and keeps other fields', async () => {
    await setDoc(doc(db, 'users/plenk'), { createdAt: Timestamp.fromMillis(5), customTool: { a: 1 }, nickname: 'Jo' });
    const realNow = Date.now;
    Date.now = () => NOW;
    try {
      await writeProfile('plenk', { units: 'metric', location: ' 59715 ', elevM: '1500.4', hideTips: true });
    } finally {
      Date.now = realNow;
    }
    assert.deepEqual(storedProfile(), {
      ...DEFAULTS,
      createdAt: { __ts: 5 },
      customTool: { a: 1 },
      nickname: 'Jo',
      units: 'metric',
      location: '59715',
      zip: '59715',
      elevM: 1500,
      hideTips: true,
      updatedAt: { __ts: NOW },
    });
    assert.equal(storage.getItem(HIDE_TIPS_KEY), '1');
    assert.equal(await readUnits('plenk'), 'metric');
  });

  test('a write of one field leaves the others as they were', async () => {
    await writeProfile(undefined, { units: 'metric', location: 'Perth, Australia', elevM: 20 });
    const written = await writeProfile(undefined, { hideTips: false, elevLookupM: 18 });
    assert.equal(written.units, 'metric');
    assert.equal(written.location, 'Perth, Australia');
    assert.equal(written.elevM, 20);
    assert.equal(written.elevLookupM, 18);
    assert.deepEqual(await readProfile(), written);
  });

  test('a profile write refused for space fails and keeps what was saved', async () => {
    await writeProfile(undefined, { nickname: 'Kept' });
    const before = storage.snapshot();
    storage.quotaBytes = storage.usedBytes();
    await assert.rejects(writeProfile(undefined, { nickname: 'A much longer nickname' }), { code: 'resource-exhausted' });
    assert.deepEqual(storage.snapshot(), before);
  });
});

describe('the unit-system event', () => {
  test('listeners hear the new system, normalised, until they stop', () => {
    const target = new EventTarget();
    const heard = [];
    const stop = onUnitsChange((units) => heard.push(units), target);
    announceUnits('metric', target);
    announceUnits('Metric', target);
    stop();
    announceUnits('metric', target);
    assert.deepEqual(heard, ['metric', 'imperial']);
  });

  test('the event is "plenk-units" with the system as detail', () => {
    const target = new EventTarget();
    let event = null;
    target.addEventListener('plenk-units', (e) => (event = e));
    announceUnits('metric', target);
    assert.equal(event.type, 'plenk-units');
    assert.equal(event.detail, 'metric');
  });
});

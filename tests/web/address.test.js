import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addressValueFor } from '../../web/assets/lib/address.js';

const select = { kind: 'select', options: ['', 'peat', 'coco'] };
const checkbox = { kind: 'checkbox' };
const number = (min = null, max = null) => ({ kind: 'number', min, max });
const text = { kind: 'text' };

test('each kind of field takes only a value that fits it', () => {
  const cases = [
    [select, 'coco', { value: 'coco' }],
    [select, 'rockwool', null],
    [select, 'Coco', null],
    [checkbox, '1', { checked: true }],
    [checkbox, '0', { checked: false }],
    [checkbox, 'true', null],
    [checkbox, 'on', null],
    [number(), '6.2', { value: '6.2' }],
    [number(), '-0.5', { value: '-0.5' }],
    [number(), '.5', { value: '.5' }],
    [number(0, 2000), '1e3', { value: '1e3' }],
    [number(0, 999), '1e3', null],
    [number('', ''), '1e3', { value: '1e3' }],
    [number(0, 14), '14', { value: '14' }],
    [number(0, 14), '14.01', null],
    [number(0, 14), '-1', null],
    [number(), '1e999', null],
    [number(), 'NaN', null],
    [number(), 'Infinity', null],
    [number(), '0x10', null],
    [number(), '', null],
    [number(), ' 5', null],
    [number(), '5 gal', null],
    [text, 'North Field & Bed <2>', { value: 'North Field & Bed <2>' }],
    [text, '', { value: '' }],
  ];
  for (const [field, raw, expected] of cases) {
    assert.deepEqual(addressValueFor(field, raw), expected, `${field.kind} ${JSON.stringify(field)} ← ${JSON.stringify(raw)}`);
  }
});

test('values longer than 120 characters are never taken', () => {
  assert.deepEqual(addressValueFor(text, 'x'.repeat(120)), { value: 'x'.repeat(120) });
  assert.equal(addressValueFor(text, 'x'.repeat(121)), null);
  assert.equal(addressValueFor(number(), '1'.repeat(121)), null);
});

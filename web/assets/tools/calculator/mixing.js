// The mixing guide: one block per reservoir batch, concentrate tank and acid line, its products
// in dissolving order, and the steps a grower follows at the tank.
import { formatAmount, formatNumber, formatPpmValue, formatVolume } from './format.js';
import { isSilica, mixingRank, warningText } from './compat.js';

export const MIX_GUIDE_INTRO = 'Exact amounts to add, in mixing order.';
export const MIXING_ORDER_NOTE =
  'Mixing order matters: silica first, into plain water, then trace elements and chelates, then sulfates and phosphates, then everything else, and calcium last so it can\'t react with them. Dissolve each product fully before adding the next.';
export const SAFETY_NOTE =
  'Always add acid to water, never water to acid. Wear eye protection and gloves. Never put calcium in the same concentrate as sulfates or phosphates. Confirm pH and EC on the finished solution before feeding.';

/** Items in dissolving order: rank, then name. */
export function sortItems(items) {
  return [...items].sort((a, b) => a.rank - b.rank || String(a.name).localeCompare(String(b.name)));
}

function item(i) {
  return {
    name: i.name,
    grams: i.grams,
    density: i.product?.density ?? null,
    rank: mixingRank(i.product),
    silica: isSilica(i.product),
  };
}

/**
 * The blocks of the mixing guide.
 * @param {object} result  from calculate()
 * @param {object} [acid]  the acid dose when pH adjustment applies:
 *   {name, pct, mL, nutrient, ppm, note, tankIndex, ratio, concL}
 */
export function mixingBlocks(result, acid = null) {
  const units = result.units;
  const blocks = [];
  if (result.reservoir) {
    const r = result.reservoir;
    blocks.push({
      kind: 'reservoir',
      title: 'Reservoir batch',
      subtitle: `${formatVolume(r.litres, units)} of final-strength solution`,
      finalL: r.litres,
      ratio: null,
      items: sortItems(r.items.map(item)),
      warnings: r.warnings,
      acid,
    });
  }
  for (const t of result.tankDoses) {
    blocks.push({
      kind: 'tank',
      title: t.name,
      subtitle: `${formatVolume(t.concL, units)} concentrate · 1:${formatNumber(t.ratio, 2)}`,
      finalL: t.concL,
      ratio: t.ratio,
      items: sortItems(t.items.map(item)),
      warnings: t.warnings,
    });
  }
  if (acid && result.reservoir === null && acid.mL > 0) {
    blocks.push({
      kind: 'acidline',
      title: acid.tankName || 'Acid line',
      subtitle: `${formatVolume(acid.concL, units)} concentrate · 1:${formatNumber(acid.ratio, 2)}`,
      finalL: acid.concL,
      ratio: acid.ratio,
      items: [],
      warnings: [],
      acid,
    });
  }
  return blocks.filter((b) => b.items.length || (b.acid && b.acid.mL > 0));
}

const acidText = (acid) => `${formatNumber(acid.mL, 1)} mL of ${formatNumber(acid.pct, 1)}% ${acid.name}`;

/** The numbered steps of one block. */
export function mixingSteps(block, units) {
  const volume = formatVolume(block.finalL, units);
  if (block.kind === 'acidline') {
    const a = block.acid;
    return [
      'Fill the acid tank about three-quarters full with water.',
      `Carefully add ${acidText(a)} to the water (always add acid to water, never water to acid).`,
      `Top off to ${volume} and stir.`,
      `Inject at 1:${formatNumber(block.ratio, 2)}. One batch treats ${formatVolume(block.finalL * block.ratio, units)} of final water and adds ${formatPpmValue(a.ppm)} ppm ${a.nutrient} (counted in your totals).`,
      `Keep this line dedicated to acid. Never combine it with the calcium or nutrient tanks.${a.note ? ' ' + a.note : ''}`,
    ];
  }
  const steps = [
    block.kind === 'reservoir'
      ? 'Fill the reservoir about three-quarters full with water (your source water).'
      : `Fill ${block.title} about three-quarters full with water.`,
  ];
  for (const i of block.items) {
    const amount = formatAmount(i.grams, units, i.density);
    steps.push(i.silica
      ? `Add ${amount} of ${i.name} to the plain water first and stir it in well. Silica turns to gel if it meets the other products before it's spread through the water.`
      : `Add ${amount} of ${i.name}, then stir until fully dissolved before adding the next.`);
  }
  steps.push(`Top off to ${volume} and stir well.`);
  if (block.kind === 'reservoir') {
    const a = block.acid;
    steps.push(a && a.mL > 0
      ? `Adjust pH last: add about ${acidText(a)} slowly while stirring, then confirm pH and EC. (This adds ${formatPpmValue(a.ppm)} ppm ${a.nutrient}, already counted in your totals.)`
      : 'Adjust pH to your target last (commonly 5.8 to 6.2), then confirm EC.');
  } else {
    steps.push(`Run this concentrate through your injector at 1:${formatNumber(block.ratio, 2)}.`);
  }
  return steps;
}

/** The printed warnings of a block. */
export function blockWarnings(block) {
  return block.warnings.map(warningText);
}

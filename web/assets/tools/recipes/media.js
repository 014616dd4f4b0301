// Growing media. Inert hydro, coco and soilless mixes share the crop targets; soil is only kept
// for recipes that already have it, since the feed calculator is not meant for soil.

export const MEDIA = Object.freeze([
  Object.freeze({
    key: 'hydro_inert',
    label: 'Inert hydro (rockwool, perlite, NFT/DWC)',
    hint: 'Inert media supply nothing, so the plant gets everything from the feed.',
  }),
  Object.freeze({ key: 'coco', label: 'Coco coir', hint: 'Fed like inert hydro, with the same crop targets.' }),
  Object.freeze({
    key: 'soilless',
    label: 'Soilless mix (peat / potting mix)',
    hint: 'Same crop targets as hydro and coco. Check the root-zone EC.',
  }),
  Object.freeze({
    key: 'soil',
    label: 'Soil / in-ground & raised beds',
    hint: 'The fertilizer calculator is for hydro, coco and soilless mixes. For soil, use the Soil Test Calculator.',
    link: Object.freeze({ href: 'soiltest.html', text: 'Soil Test Calculator' }),
  }),
]);

export const DEFAULT_SUBSTRATE = 'hydro_inert';

export function medium(key) {
  return MEDIA.find((m) => m.key === key) || null;
}

/** A stored medium key, or the default for anything unknown. */
export function normalizeSubstrate(key) {
  return medium(key) ? key : DEFAULT_SUBSTRATE;
}

/** The label of a medium, or "" when the key names none. */
export function mediumLabel(key) {
  return medium(key)?.label || '';
}

/** The media the select offers: soil only when the open recipe already has it. */
export function mediaOffered(current) {
  return MEDIA.filter((m) => m.key !== 'soil' || current === 'soil');
}

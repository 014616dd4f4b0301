// The pages this program can serve, and the page behind each tool id of the home page.
// Plain data shared by the shell (link rules, favorites menu) and the home page.

export const GUIDE_PAGES = Object.freeze([
  'guide-calcium-disorders',
  'guide-chill-hours-what-fruit-trees-need-from-winter',
  'guide-diagnosing-plant-problems',
  'guide-ec-ppm-and-understanding-the-500-and-700-scales',
  'guide-fertilizing-a-lawn',
  'guide-foliar-feeding',
  'guide-growing-degree-days-heat-not-the-calendar',
  'guide-how-to-order-and-read-a-soil-test-report',
  'guide-how-to-test-and-read-a-soilless-growing-mix',
  'guide-lawn-seeding-and-overseeding',
  'guide-lawn-watering-how-much-how-often-how-long',
  'guide-lime-why-how-much-and-how',
  'guide-mulders-chart',
  'guide-native-plants',
  'guide-nutrient-solution-ph',
  'guide-planting-a-tree-depth-width-and-the-first-three-years',
  'guide-ppfd-dli-and-the-light-spectra',
  'guide-reading-an-irrigation-water-test',
  'guide-seed-starting-frost-dates-and-the-count-back',
  'guide-sprayer-calibration',
  'guide-top-dressing',
  'guide-vpd-leaf-air-and-the-target',
]);

/** Page names without ".html"; each name + ".html" is a page of the program. */
export const KNOWN_PAGES = Object.freeze([
  'simplefeed', 'calculator', 'recipes', 'fertilizers', 'soiltest', 'waterquality', 'ph', 'ec',
  'lighting', 'dlimap', 'airflow', 'vpdchart', 'foliar', 'topdress', 'topoff', 'sprayer',
  'soilless', 'sowing', 'planthealthkey', 'ipm', 'companions', 'lawncare', 'watering', 'seeding',
  'lime', 'treeplanting', 'degreedays', 'chillhours', 'gardenplanner', 'pheno', 'nativeplants',
  'extension', 'soil-labs', 'diagnostic-labs', 'index', 'settings', 'guides',
  ...GUIDE_PAGES,
]);

const KNOWN_FILES = new Set(KNOWN_PAGES.map((name) => name + '.html'));

/** True when `file` (a last path segment such as "ph.html") is one of our pages. */
export function isKnownPage(file) {
  return KNOWN_FILES.has(file);
}

/** Tool id → page file, as the home page's cards link them. */
export const TOOL_PAGES = Object.freeze({
  recipes: 'recipes.html',
  fertilizers: 'fertilizers.html',
  calculator: 'calculator.html',
  lighting: 'lighting.html',
  airflow: 'airflow.html',
  'dli-map': 'dlimap.html',
  'vpd-chart': 'vpdchart.html',
  'degree-days': 'degreedays.html',
  'chill-hours': 'chillhours.html',
  'commercial-planner': 'gardenplanner.html',
  'ipm-protocols': 'ipm.html',
  'sprayer-calibration': 'sprayer.html',
  'stock-topoff': 'topoff.html',
  'ec-ppm': 'ec.html',
  'ph-adjustment': 'ph.html',
  'foliar-spray': 'foliar.html',
  'top-dress': 'topdress.html',
  'soilless-mix': 'soilless.html',
  'soil-test': 'soiltest.html',
  'water-quality': 'waterquality.html',
  'pheno-tracker': 'pheno.html',
  'lawn-care': 'lawncare.html',
  'lawn-watering': 'watering.html',
  'lawn-seeding': 'seeding.html',
  lime: 'lime.html',
  'native-plants': 'nativeplants.html',
  'tree-planting': 'treeplanting.html',
  'simple-feeding': 'simplefeed.html',
  'sowing-transplanting': 'sowing.html',
  'companion-planting': 'companions.html',
  'plant-disease': 'planthealthkey.html',
  'garden-planner': 'gardenplanner.html',
});

/** The last path segment of a URL path, "index.html" for a directory or the bare origin. */
export function lastSegment(pathname) {
  const seg = String(pathname || '').split('/').pop();
  return seg === '' ? 'index.html' : seg;
}

/** The page file a URL path shows: "/" → "index.html", "/settings" → "settings.html". */
export function pageFileOf(pathname) {
  const seg = lastSegment(pathname);
  return seg.includes('.') ? seg : seg + '.html';
}

import { one } from './one.js';
import { two } from './two.js';

one(two());

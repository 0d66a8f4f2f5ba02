// The model lists, one kind per call.
import { MODELS } from '../models.js';
import { oneOf } from '../validate.js';

export const modelRoutes = [
  {
    method: 'GET', path: '/api/v1/models',
    handle: (ctx) => {
      ctx.auth();
      const type = oneOf(ctx.url.searchParams.get('type'), 'type', Object.keys(MODELS));
      return { data: MODELS[type] };
    },
  },
];

import type { SVGProps } from "react";

export type IconProps = SVGProps<SVGSVGElement> & { pathClassName?: string };
export type IconComponent = ((props: IconProps) => React.JSX.Element) & { displayName?: string };

/** Makes an icon component from its path data (24-unit grid, one fill colour). */
export function createIcon(name: string, parts: Array<string | string[]>): IconComponent {
  const paths = parts.flat();
  const Component = ({ pathClassName, ...props }: IconProps) => (
    <svg viewBox="0 0 24 24" fill="currentColor" aria-hidden="true" focusable="false" {...props}>
      {paths.map((d, i) => (
        <path key={i} d={d} fillRule="evenodd" className={pathClassName} />
      ))}
    </svg>
  );
  Component.displayName = name;
  return Component;
}
